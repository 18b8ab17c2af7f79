#pragma once
// The messages of a run: index 0 is always present and empty; messages sit at 1..size()-1.
// Their letters lie in one buffer, each message's end beside them: a message costs its letters
// and four bytes, where a string of its own would cost 32 or more (a file of one-letter lines
// would take 16 times its size, twice over once a scene held a copy).

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zarnek {

class MessageListType {
public:
    MessageListType() = default;
    MessageListType(std::initializer_list<std::string_view> messages) {
        for (std::string_view m : messages) push_back(m);
    }

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }

    void push_back(std::string_view message) {
        if (text_.size() + message.size() > UINT32_MAX) throw std::length_error("messages of 4 GiB or more");
        text_.append(message);
        ends_.push_back(static_cast<uint32_t>(text_.size()));
    }
    void emplace_back(std::string_view message) { push_back(message); }
    // Room for `count` more messages of `letters` letters in all.
    void reserve(size_t count, size_t letters) {
        ends_.reserve(ends_.size() + count);
        text_.reserve(text_.size() + letters);
    }
    void swap(MessageListType& other) noexcept {
        text_.swap(other.text_);
        ends_.swap(other.ends_);
    }

    friend bool operator==(const MessageListType& a, const MessageListType& b) {
        return a.ends_ == b.ends_ && a.text_ == b.text_;
    }

private:
    std::string text_;
    std::vector<uint32_t> ends_;
};

}  // namespace zarnek
