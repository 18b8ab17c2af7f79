#pragma once
// The fixed texts of the program's message boxes (UTF-8): Japanese first, then an English line
// for users who cannot read it.

#include <string>
#include <string_view>
#include <vector>

namespace zarnek {

inline constexpr std::string_view kProgramTitle = "ZarnekStyle";
inline constexpr std::string_view kPasswordText = "パスワードは設定できません\r\n\r\nNo password can be set for this screen saver.";
inline constexpr std::string_view kErrorCaption = "エラー";
inline constexpr std::string_view kImageErrorText = "文字の画像を読み込めません。\r\nThe glyph pictures cannot be read.";

// Every text the settings dialog (its tips among them) and the message boxes show, the error
// texts with sample values: what the font the program carries for the dialog must draw.
std::vector<std::string> ShownTexts();

}  // namespace zarnek
