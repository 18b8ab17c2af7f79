#pragma once
// Which character each of the model's 8-bit glyph codes draws. The pictures hold printable ASCII
// and the half-width katakana at their code page 932 codes; the own letters (OwnLetters) and the
// messages' letters that the pictures lack take the codes the pictures leave empty, so the model
// keeps one byte per glyph and one glyph per message letter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/MessageList.h"

namespace zarnek {

// The codes the pictures leave empty (0..31, 127..165, 224..255); the blank keeps its 32.
inline constexpr size_t kFreeGlyphCodes = 103;

// The code at which the pictures hold `c`: the blank and printable ASCII as themselves, the
// half-width katakana U+FF66..U+FF9F at 0xA6..0xDF. Nothing for any other character.
std::optional<uint8_t> PictureCode(char32_t c);
// The character the pictures hold at `code`, 0 where their cell is empty.
char32_t PictureCharacter(uint8_t code);

// UTF-8 as characters; each byte of a broken or overlong sequence is one U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
// Whether `text` is UTF-8 whose characters are all printable (no control character).
bool IsPrintableUtf8(std::string_view text);

// What a stored OwnLetters that does not convert, or does not fit with the messages, should have
// been.
std::string ExpectedOwnLetters();

class GlyphCodes {
public:
    // The pictures' codes alone.
    GlyphCodes() = default;
    // The own letters, repeats dropped, then the messages' letters, each at the pictures' code or
    // at the next free one. Raises ConversionError (key OwnLetters) for own letters that are not
    // printable UTF-8, or when more than kFreeGlyphCodes characters lack a picture.
    GlyphCodes(std::string_view ownLetters, const MessageListType& messages);

    // The own letters' codes, in their order; empty without own letters.
    const std::string& OwnCodes() const { return ownCodes_; }
    // A message as the model takes it: one code per letter.
    std::string Coded(std::string_view message) const;
    // Every message coded; the list as it is when every letter is ASCII.
    MessageListType Coded(const MessageListType& messages) const;

    // The character drawn at `code`: the pictures', or the one that took a free code; 0 for none.
    char32_t CharacterAt(uint8_t code) const;
    // The codes taken by characters the pictures lack, with those characters, in code order.
    const std::vector<std::pair<uint8_t, char32_t>>& FontCodes() const { return fontCodes_; }

private:
    uint8_t Take(char32_t c, std::string_view ownLetters);

    std::string ownCodes_;
    std::vector<std::pair<uint8_t, char32_t>> fontCodes_;
    std::unordered_map<char32_t, uint8_t> taken_;
    size_t nextFree_ = 0;
};

}  // namespace zarnek
