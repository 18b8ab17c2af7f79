// Stored settings as outside data: fuzzed texts for the settings and the message section go
// through the real reading and conversion, then a scene is set up at a fuzzed client size and
// runs its frames on null surfaces. Every input must end in frames that run or in one of the
// run's own errors (a conversion error at start-up; overflow, division by zero, invalid
// argument, subscript, out of memory in the run), never in a sanitizer report, another
// exception or a hang.
//
// Input, one item a line:
//   W H preview frames workMs seed      the client size (each taken modulo 1025), a preview
//                                       run (4 x 4 glyphs), the frames to run (modulo 301),
//                                       each frame's own time in ms and the random seed
//   Key=text                            a value of the section "Settings"
//   [Messages]                          the following lines are the section "Messages"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/GlyphCodes.h"
#include "common/Numeric.h"
#include "common/SaverSettings.h"
#include "common/Settings.h"
#include "saver/FramePacer.h"
#include "saver/Scene.h"
#include "saver/SceneMath.h"

using namespace zarnek;

namespace {

// The work of one input is capped, so that a million inputs run in reasonable time: frames stop
// once the streams stepped and cells walked add up to kWorkBudget, and a scene of more streams
// than kStreamsBuilt (up to 4,194,304 are allowed) is counted, with the count's errors, but not
// built: its set-up alone would take seconds, and every stream is the same code on the same grid.
constexpr int64_t kWorkBudget = 1'000;
constexpr int32_t kStreamsBuilt = 2'048;

class OrderedStore final : public SettingsStore {
public:
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback) override {
        for (auto& [k, v] : Section(section))
            if (k == key) return v;
        return std::string(fallback);
    }
    void Write(std::string_view section, std::string_view key, std::string_view text) override {
        for (auto& [k, v] : Section(section))
            if (k == key) {
                v = text;
                return;
            }
        Section(section).emplace_back(key, text);
    }
    bool DeleteSection(std::string_view section) override {
        Section(section).clear();
        return true;
    }
    Entries ListSection(std::string_view section) override { return Section(section); }

private:
    Entries& Section(std::string_view section) { return section == kSettingsSection ? settings_ : messages_; }
    Entries settings_, messages_;
};

class NullSurface final : public DrawSurface {
public:
    DCHandle DC() const override { return nullptr; }
    void DrawPictureDC(DCHandle, int32_t, int32_t, int32_t, int32_t, DCHandle, int32_t, int32_t, int32_t,
                       int32_t, uint32_t, uint8_t) override {}
};

// The tick counter as the frame loop sees it: each frame takes its own time and then waits until
// the next one is due.
class FrameClock final : public TickClock {
public:
    uint32_t now = 0;
    uint32_t Now() override { return now; }
};

struct Header {
    int64_t W = 1024, H = 768, preview = 0, frames = 300, workMs = 10, seed = 0;
};

Header ReadHeader(const std::string& line) {
    Header h;
    std::istringstream in(line);
    for (int64_t* field : {&h.W, &h.H, &h.preview, &h.frames, &h.workMs, &h.seed}) {
        long long v;
        if (!(in >> v)) break;
        *field = v;
    }
    auto wrap = [](int64_t v, int64_t m) { return static_cast<int64_t>((static_cast<uint64_t>(v)) % m); };
    h.W = wrap(h.W, 1025);
    h.H = wrap(h.H, 1025);
    h.frames = wrap(h.frames, 301);
    h.workMs = wrap(h.workMs, 5000);
    return h;
}

// The saver window's run without the window: its scene, then its frames, each paced as the
// frame loop paces them.
void RunScene(const Header& h, const SaverSettingsRecord& stored, const MessageListType& messages) {
    const RunKind kind{h.preview != 0, false};
    const SaverSettingsRecord run = RunSettings(stored, kind);
    const double W = static_cast<double>(h.W), H = static_cast<double>(h.H);
    if (MaxRowIndexFor(W, H, run.LetterWidth, run.LetterHeight, run.Volume, run.Destroy, run.FromUpperSide) >=
        kStreamsBuilt)
        return;

    SeededUniformSource rnd(static_cast<uint32_t>(h.seed));
    FrameClock clock;
    auto nullSurfaces = [](const SceneGeometry&, const SaverSettingsRecord&) {
        return SceneSurfaces{std::make_shared<NullSurface>(), std::make_shared<NullSurface>(),
                             std::make_shared<NullSurface>()};
    };
    Scene scene(stored, kind, messages, W, H, nullSurfaces, rnd, clock);
    CentringOffset(W, scene.Geometry().BuffWid);
    CentringOffset(H, scene.Geometry().BuffHei);

    int64_t work = 0;
    FramePacer pacer(FramePeriod(scene.Settings().Speed));
    double now = 0;
    pacer.Restart(now);
    for (int64_t frame = 0; frame < h.frames && work < kWorkBudget; ++frame) {
        scene.Frame();
        work += static_cast<int64_t>(scene.Rows().size() + scene.Collecter().LiveCount());
        now += static_cast<double>(h.workMs);
        now = std::max(now, pacer.FrameEnded(now));  // the wait, when the frame is due later
        clock.now = static_cast<uint32_t>(static_cast<uint64_t>(now));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    OrderedStore store;
    Header header;
    std::string_view section = kSettingsSection;
    for (size_t start = 0, line = 0; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == text.npos) end = text.size();
        std::string_view item = text.substr(start, end - start);
        start = end + 1;
        if (line == 0) {
            header = ReadHeader(std::string(item));
        } else if (item == "[Messages]") {
            section = kMessagesSection;
        } else {
            size_t eq = item.find('=');
            store.Write(section, item.substr(0, eq), eq == item.npos ? std::string_view() : item.substr(eq + 1));
        }
    }

    SaverSettingsRecord settings;
    MessageListType messages;
    try {
        settings = ReadSettings(store);
        messages = ReadMessages(store);
        messages = GlyphCodes(settings.OwnLetters, messages).Coded(messages);  // as start-up hands them on
    } catch (const ConversionError&) {
        return 0;  // start-up reports it and ends
    }
    try {
        RunScene(header, settings, messages);
    } catch (const OverflowError&) {
    } catch (const DivisionByZeroError&) {
    } catch (const InvalidArgumentError&) {
    } catch (const SubscriptError&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
