/*
 * Collects every text the dialog and message boxes can show: control texts and list entries, a
 * version caption, the fixed message texts, the tips and a sample error text.
 */
#include "common/MessageTexts.h"

#include "common/DialogLayout.h"
#include "common/Settings.h"
#include "common/SettingsGuide.h"

namespace zarnek {

std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const ControlSpec& c : DialogControls()) {
        // Empty texts, as on bars and lists, add nothing; list entries come from Items.
        if (*c.Text) texts.emplace_back(c.Text);
        for (const char* item : c.Items) texts.emplace_back(item);
    }
    texts.push_back(VersionCaption(0, 0, 0) + "123456789");
    for (std::string_view fixed : {kProgramTitle, kPasswordText, kErrorCaption, kImageErrorText})
        texts.emplace_back(fixed);
    for (const ControlTip& tip : ControlTips()) texts.push_back(tip.Text);
    texts.push_back(ConversionErrorText(ConversionError("Key", "text", "expected"), "place", "\n"));
    return texts;
}

}  // namespace zarnek
