/*
 * Converts a colour between the "#RRGGBB" text the settings store and its three channels.
 */
#include "common/LetterColors.h"

namespace zarnek {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Rgb> ParseRgb(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint8_t channels[3];
    for (int i = 0; i < 3; ++i) {
        // Digits 1–2 give red, 3–4 green, 5–6 blue: "#0a0B0c" reads as 10, 11, 12; any non-hex
        // digit refuses the whole text.
        const int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

std::string RgbText(Rgb colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (uint8_t c : {colour.R, colour.G, colour.B}) {
        // High nibble first, upper case, so this undoes ParseRgb up to letter case.
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

}  // namespace zarnek
