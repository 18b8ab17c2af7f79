/*
 * Gives each character the model may draw a one-byte glyph code. Characters the pictures hold keep
 * fixed codes; the constructor gives each other character of the own letters, then of the
 * non-ASCII messages, the next code from kFreeCodes, recording it in taken_ for lookup by
 * character and in fontCodes_ for lookup by code. Coded and CharacterAt only read those tables
 * afterwards. The UTF-8 helpers decode and check the text read.
 */
#include "common/GlyphCodes.h"

#include <algorithm>
#include <array>

#include "common/Settings.h"

namespace zarnek {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstKana = 0xFF66, kLastKana = 0xFF9F;
constexpr uint8_t kFirstKanaCode = 0xA6;

// Lists the empty codes in ascending order; the throw fails constant evaluation, so a wrong count
// stops compilation.
constexpr std::array<uint8_t, kFreeGlyphCodes> FreeCodes() {
    std::array<uint8_t, kFreeGlyphCodes> codes{};
    size_t n = 0;
    for (int code = 0; code < 256; ++code)
        if (code < 32 || (code >= 127 && code < 166) || code >= 224) codes[n++] = static_cast<uint8_t>(code);
    if (n != kFreeGlyphCodes) throw "the free codes are miscounted";
    return codes;
}
constexpr auto kFreeCodes = FreeCodes();

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The character at the start of `text` and its length; nothing for a broken sequence.
std::optional<std::pair<char32_t, size_t>> NextCharacter(std::string_view text) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Callers pass non-empty text: the lead byte is read unchecked.
    const unsigned char lead = b(0);
    if (lead < 0x80) return std::pair{char32_t{lead}, size_t{1}};
    size_t length;
    char32_t c, least;
    // C0 and C1 are refused as leads because they could only start overlong two-byte forms; F5 and
    // above lie past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07, least = 0x10000;
    else return std::nullopt;
    if (text.size() < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b(i) & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates; for C3 A9 the loop gives (0x03
    // << 6) | 0x29 = U+00E9.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return std::pair{c, length};
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<uint8_t> PictureCode(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return static_cast<uint8_t>(c);
    // U+FF71 maps to 0xA6 + 0x0B = 0xB1; the range ends at 0xDF.
    if (c >= kFirstKana && c <= kLastKana) return static_cast<uint8_t>(kFirstKanaCode + (c - kFirstKana));
    return std::nullopt;
}

char32_t PictureCharacter(uint8_t code) {
    if (code >= 0x20 && code <= 0x7E) return code;
    if (code >= kFirstKanaCode && code <= kFirstKanaCode + (kLastKana - kFirstKana))
        return kFirstKana + (code - kFirstKanaCode);
    // No picture holds U+0000, so callers can test the result as false.
    return 0;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto next = NextCharacter(text);
        out += next ? next->first : kReplacement;
        // A failed character consumes one byte and yields one U+FFFD, so a truncated three-byte
        // sequence gives one U+FFFD per byte.
        text.remove_prefix(next ? next->second : 1);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        // One to four bytes by the value's size: U+30A2 becomes E3 82 A2.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsPrintableUtf8(std::string_view text) {
    while (!text.empty()) {
        const auto next = NextCharacter(text);
        if (!next || IsControl(next->first)) return false;
        text.remove_prefix(next->second);
    }
    return true;
}

std::string ExpectedOwnLetters() {
    return "printable characters, of which at most " + std::to_string(kFreeGlyphCodes) +
           " (counted with the messages' letters) lie outside the glyph pictures";
}

GlyphCodes::GlyphCodes(std::string_view ownLetters, const MessageListType& messages) {
    if (!IsPrintableUtf8(ownLetters)) throw ConversionError("OwnLetters", std::string(ownLetters), ExpectedOwnLetters());
    std::u32string seen;
    for (char32_t c : DecodeUtf8(ownLetters)) {
        // Repeats are dropped by first appearance, so "aba" yields codes for a then b.
        if (seen.find(c) != std::u32string::npos) continue;
        seen += c;
        ownCodes_ += static_cast<char>(Take(c, ownLetters));
    }
    // Starts at 1, past the empty slot; own letters went first, so they hold the lowest free
    // codes.
    for (size_t i = 1; i < messages.size(); ++i) {
        const std::string_view message = messages[i];
        if (IsAscii(message)) continue;  // every letter at its own code
        // Every character of a non-ASCII message is taken, U+FFFD and control characters included,
        // and each counts against kFreeGlyphCodes.
        for (char32_t c : DecodeUtf8(message)) Take(c, ownLetters);
    }
}

uint8_t GlyphCodes::Take(char32_t c, std::string_view ownLetters) {
    if (auto code = PictureCode(c)) return *code;
    if (auto it = taken_.find(c); it != taken_.end()) return it->second;
    // Running out raises the OwnLetters error even when messages used up the codes, since both
    // share one pool.
    if (nextFree_ == kFreeCodes.size()) throw ConversionError("OwnLetters", std::string(ownLetters), ExpectedOwnLetters());
    const uint8_t code = kFreeCodes[nextFree_++];
    taken_.emplace(c, code);
    // Kept in (code, character) order so CharacterAt can binary-search by code.
    fontCodes_.insert(std::upper_bound(fontCodes_.begin(), fontCodes_.end(), std::pair{code, c}), {code, c});
    return code;
}

std::string GlyphCodes::Coded(std::string_view message) const {
    if (IsAscii(message)) return std::string(message);
    std::string codes;
    for (char32_t c : DecodeUtf8(message)) {
        if (auto code = PictureCode(c)) {
            codes += static_cast<char>(*code);
        } else {
            // A letter no code was taken for draws nothing of its own: the blank.
            auto it = taken_.find(c);
            // With no codes taken, Coded("é") gives one blank, 0x20.
            codes += static_cast<char>(it != taken_.end() ? it->second : PictureCode(U' ').value());
        }
    }
    return codes;
}

MessageListType GlyphCodes::Coded(const MessageListType& messages) const {
    bool ascii = true;
    for (size_t i = 1; i < messages.size() && ascii; ++i) ascii = IsAscii(messages[i]);
    if (ascii) return messages;
    // The new list keeps the empty slot at index 0 before the coded messages.
    MessageListType coded{std::string()};
    for (size_t i = 1; i < messages.size(); ++i) coded.push_back(Coded(messages[i]));
    return coded;
}

char32_t GlyphCodes::CharacterAt(uint8_t code) const {
    if (char32_t c = PictureCharacter(code)) return c;
    // Each free code is handed out once, so lower_bound on (code, 0) finds the one pair with that
    // code, if any.
    const auto it = std::lower_bound(fontCodes_.begin(), fontCodes_.end(), std::pair{code, char32_t{0}});
    return it != fontCodes_.end() && it->first == code ? it->second : 0;
}

}  // namespace zarnek
