/*
 * Test doubles for the random source, tick clock, drawing surface and settings store. Each one
 * either answers from values a test sets beforehand or records what the code under test did. This
 * lets tests drive the model with fixed inputs and then compare the recorded draw calls or stored
 * entries with expected ones.
 */
#pragma once
// Scripted stand-ins for the random generator, the tick clock, the store and a surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/SaverSettings.h"
#include "model/Random.h"
#include "model/TickClock.h"
#include "surface/DrawSurface.h"

namespace zarnek::testing {

// Hands out the scripted values in order, one per batch so that Left() counts what was drawn;
// a draw beyond the script is a test failure.
class ScriptedRandom : public UniformSource {
public:
    // Values accumulate across pushes and are handed out in push order.
    void Push(std::initializer_list<float> values) { values_.insert(values_.end(), values); }
    size_t Left() const { return values_.size(); }

protected:
    // Returning 1 tells the caller that only out[0] was filled, so each value needs its own Fill
    // call.
    size_t Fill(float* out, size_t) override {
        // The exception propagates out of the code under test, ending the test at the extra draw.
        if (values_.empty()) throw std::logic_error("a random value was drawn beyond the script");
        out[0] = values_.front();
        values_.pop_front();
        return 1;
    }

private:
    std::deque<float> values_;
};

// Returns one value forever: for tests that do not care about the values.
class ConstantRandom : public UniformSource {
public:
    explicit ConstantRandom(float v) : v_(v) {}

protected:
    // Every slot of the batch gets the same value, so a single call satisfies a request of any
    // size.
    size_t Fill(float* out, size_t capacity) override {
        std::fill(out, out + capacity, v_);
        return capacity;
    }

private:
    float v_;
};

class ScriptedClock : public TickClock {
public:
    // Tests set now directly. The reads counter tells how many times the code under test asked for
    // the time.
    uint32_t now = 0;
    int reads = 0;
    uint32_t Now() override {
        ++reads;
        return now;
    }
};

struct DrawCall {
    DCHandle dest, src;
    int32_t XD, YD, WidD, HeiD, xSrc, ySrc, WidSrc, HeiSrc;
    uint32_t rop;
    int alpha;
    // The defaulted comparison checks every field, so a recorded log can be compared as a whole
    // with an expected vector.
    bool operator==(const DrawCall&) const = default;
};

class RecordingSurface : public DrawSurface {
public:
    // A null log drops every call. The id is returned as the DC handle so tests can tell surfaces
    // apart in the log.
    explicit RecordingSurface(std::vector<DrawCall>* log, uintptr_t id) : log_(log), id_(id) {}
    DCHandle DC() const override { return reinterpret_cast<DCHandle>(id_); }
    void DrawPictureDC(DCHandle DhDC, int32_t XD, int32_t YD, int32_t WidD, int32_t HeiD,
                       DCHandle hSrcDC, int32_t xSrc, int32_t ySrc, int32_t WidSrc, int32_t HeiSrc,
                       uint32_t dwRop, uint8_t Alpha) override {
        if (log_) log_->push_back({DhDC, hSrcDC, XD, YD, WidD, HeiD, xSrc, ySrc, WidSrc, HeiSrc, dwRop, Alpha});
    }

private:
    std::vector<DrawCall>* log_;
    uintptr_t id_;
};

// The store's four operations over ordered sections.
class MemoryStore : public SettingsStore {
public:
    // The transparent std::less<> lets find take a string_view without building a std::string
    // first.
    std::map<std::string, Entries, std::less<>> sections;
    int deletes = 0;

    // A missing section or key yields the fallback. If a key appears twice, the first entry wins.
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback) override {
        auto s = sections.find(section);
        if (s == sections.end()) return std::string(fallback);
        for (auto& [k, v] : s->second)
            if (k == key) return v;
        return std::string(fallback);
    }
    // An existing key is overwritten where it stands, keeping its order. A new key is appended,
    // and a missing section is created.
    void Write(std::string_view section, std::string_view key, std::string_view text) override {
        auto& entries = sections[std::string(section)];
        for (auto& [k, v] : entries)
            if (k == key) {
                v = text;
                return;
            }
        entries.emplace_back(key, text);
    }
    bool DeleteSection(std::string_view section) override {
        // The counter goes up on every call, even when the section did not exist. The return value
        // tells whether it did.
        ++deletes;
        auto s = sections.find(section);
        if (s == sections.end()) return false;
        sections.erase(s);
        return true;
    }
    Entries ListSection(std::string_view section) override {
        auto s = sections.find(section);
        // The section's entries are returned by value. A missing section gives an empty list.
        return s == sections.end() ? Entries{} : s->second;
    }
};

}  // namespace zarnek::testing
