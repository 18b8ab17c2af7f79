#pragma once
// The glyphs' colour: the LetterColor setting's text, and the named colours that the settings
// dialog and the X11 program's settings description offer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarnek {

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#RRGGBB", the hexadecimal digits in either case; nothing for any other text.
std::optional<Rgb> ParseRgb(std::string_view text);
// "#RRGGBB" in upper case.
std::string RgbText(Rgb colour);

// What a stored LetterColor that does not convert should have been.
inline constexpr std::string_view kExpectLetterColor =
    "#RRGGBB (# and six hexadecimal digits), or empty for the pictures' own green";

// A colour offered by name. Green is the pictures' own and stores an empty text.
struct NamedLetterColor {
    std::string_view Name;      // English, lower case, one word
    std::string_view Japanese;  // the dialog's entry
    std::string_view Text;      // the stored text
};
inline constexpr std::array<NamedLetterColor, 5> kNamedLetterColors{{
    {"green", "緑", ""},
    {"amber", "琥珀", "#FFB000"},
    {"blue", "青", "#4090FF"},
    {"red", "赤", "#FF3828"},
    {"white", "白", "#E0E0E0"},
}};

}  // namespace zarnek
