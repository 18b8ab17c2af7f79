/*
 * Reads each setting from a SettingsStore into a SaverSettingsRecord, walking kSettings and
 * converting each stored text by its field's type through Reader and the Parse functions. A text
 * that does not convert raises ConversionError, either stopping the read or being collected while
 * reading goes on. Saving writes the dialog's values in SaveRank order, and messages as numbered
 * "msg" keys split from CRLF lines. SettingsOutsideDialog compares a record with the dialog's bar
 * ranges and Character's mask range, and OutsideDialogText words the result.
 */
#include "common/Settings.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>

#include "common/GlyphCodes.h"
#include "common/LetterColors.h"
#include "common/Numeric.h"

namespace zarnek {
namespace {

// Only spaces and tabs are removed; other white space such as CR or LF stays and then fails to
// convert.
std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

// A plain decimal number: optional sign, digits with an optional fraction, optional exponent.
std::optional<double> ParseDecimal(std::string_view text) {
    // The sign is taken off by hand because from_chars does not accept a leading '+'; "-1.5"
    // parses as 1.5 and is negated at the end.
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars also takes "inf", "nan" and a second sign; a decimal number starts with a
    // digit or a point.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v,
                                     std::chars_format::general);
    // The whole text must be consumed, so "12abc" fails, and a value too large for a double such
    // as "1e400" fails as well.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

// Compares byte by byte with std::tolower, so only single-byte letters match without regard to
// case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// These texts become a ConversionError's Expected(), which ConversionErrorText shows the user.
constexpr const char* kExpectFlag = "True or False (or a number)";
constexpr const char* kExpectInteger = "a whole number from -2147483648 to 2147483647";
constexpr const char* kExpectReal = "a finite decimal number";

// Each reader method passes the field's current value, rendered in stored form, as the fallback. A
// missing key therefore converts back to the same value, and a failed conversion throws before the
// field is assigned.
class Reader {
public:
    explicit Reader(SettingsStore& store) : store_(store) {}

    void Flag(std::string_view key, bool& field) {
        std::string text = Text(key, field ? "True" : "False");
        auto v = ParseFlag(text);
        if (!v) throw ConversionError(std::string(key), text, kExpectFlag);
        field = *v;
    }
    void Integer(std::string_view key, int32_t& field) {
        std::string text = Text(key, std::to_string(field));
        auto v = ParseInteger(text);
        if (!v) throw ConversionError(std::string(key), text, kExpectInteger);
        field = *v;
    }
    // Stored as hundredths: "100" is 1.0.
    void Hundredths(std::string_view key, float& field) {
        // The fallback for the default 1.0 is lround(100.0) = 100, written "100"; a stored "150"
        // parses to 150 and becomes 1.5.
        std::string text = Text(key, std::to_string(static_cast<int>(std::lround(field * 100.0))));
        auto v = ParseReal(text);
        if (!v) throw ConversionError(std::string(key), text, kExpectReal);
        field = static_cast<float>(static_cast<double>(*v) / 100.0);
    }

    // A text that `fits` takes as it stands.
    void Words(std::string_view key, std::string& field, bool (*fits)(std::string_view), std::string_view expected) {
        std::string text = Text(key, field);
        if (!fits(text)) throw ConversionError(std::string(key), text, std::string(expected));
        field = std::move(text);
    }

private:
    std::string Text(std::string_view key, std::string_view fallback) {
        return store_.Read(kSettingsSection, key, fallback);
    }
    SettingsStore& store_;
};

const char* FlagText(bool v) { return v ? "True" : "False"; }

// The places in kSettings in the order of saving; refuses to build unless the ranks are exactly
// 0 to one less than the number of settings.
constexpr std::array<size_t, kSettings.size()> SaveOrder() {
    std::array<size_t, kSettings.size()> order{};
    std::array<bool, kSettings.size()> taken{};
    for (size_t i = 0; i < kSettings.size(); ++i) {
        const auto rank = static_cast<size_t>(kSettings[i].SaveRank);
        if (rank >= order.size() || taken[rank]) throw "every setting needs its own place in the order of saving";
        taken[rank] = true;
        order[rank] = i;
    }
    return order;
}
constexpr auto kSaveOrder = SaveOrder();

}  // namespace

// The what() text names only the key; the stored text and the expectation are kept apart for
// ConversionErrorText.
ConversionError::ConversionError(std::string key, std::string text, std::string expected)
    : std::runtime_error("the stored value of " + key + " does not convert"),
      key_(std::move(key)), text_(std::move(text)), expected_(std::move(expected)) {}

std::string ConversionErrorText(const ConversionError& e, std::string_view place, std::string_view newline) {
    const std::string nl(newline);
    // The Japanese block lists the key, stored value, expected value and place, each on its own
    // line, and is followed by a single English sentence carrying the same facts except the place.
    return "保存されている設定を読み込めません。" + nl + nl + "キー: " + e.Key() + nl + "保存されている値: \"" + e.Text() +
           "\"" + nl + "期待される値: " + e.Expected() + nl + "場所: " + std::string(place) + nl + nl +
           "The stored setting " + e.Key() + " = \"" + e.Text() + "\" is not " + e.Expected() + ".";
}

// " TRUE " and "false" match after trimming; otherwise any decimal counts, so "0" and "0.0" give
// false and "2.5" gives true, while "yes" fails.
std::optional<bool> ParseFlag(std::string_view text) {
    std::string_view t = TrimBlanks(text);
    if (EqualsNoCase(t, "true")) return true;
    if (EqualsNoCase(t, "false")) return false;
    auto v = ParseDecimal(t);
    if (!v) return std::nullopt;
    return *v != 0.0;
}

// RoundToInt32 raises OverflowError for a value beyond 32 bits, and that becomes no value, so
// "3000000000" fails.
std::optional<int32_t> ParseInteger(std::string_view text) {
    auto v = ParseDecimal(text);
    if (!v) return std::nullopt;
    try {
        return RoundToInt32(*v);
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

std::optional<float> ParseReal(std::string_view text) {
    auto v = ParseDecimal(text);
    // A double beyond the largest float, such as "1e39", is refused rather than turned into
    // infinity.
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

namespace {

// Raises the first ConversionError, or, given `failed`, lists each one and reads on.
SaverSettingsRecord ReadEach(SettingsStore& store, std::vector<ConversionError>* failed) {
    // Every field begins at its default, so a setting that is missing or fails to convert keeps
    // that default.
    SaverSettingsRecord s;  // starts with every default
    Reader r(store);
    for (const SettingDescription& d : kSettings) {
        try {
            // A field changes only once its text has converted.
            std::visit(Overloaded{[&](bool SaverSettingsRecord::*f) { r.Flag(d.Key, s.*f); },
                                  [&](int32_t SaverSettingsRecord::*f) { r.Integer(d.Key, s.*f); },
                                  [&](float SaverSettingsRecord::*f) { r.Hundredths(d.Key, s.*f); },
                                  [&](std::string SaverSettingsRecord::*f) {
                                      // LetterColor takes the empty text or anything ParseRgb
                                      // accepts; every other text setting goes through the
                                      // GlyphCodes check.
                                      if (d.Key == "LetterColor")
                                          r.Words(d.Key, s.*f,
                                                  [](std::string_view t) { return t.empty() || ParseRgb(t); },
                                                  kExpectLetterColor);
                                      else  // OwnLetters: printable, and fitting the free codes
                                          r.Words(d.Key, s.*f, [](std::string_view t) {
                                              // GlyphCodes is called with `{}` as its second
                                              // argument only for its check; a ConversionError
                                              // from it means the text does not fit.
                                              try {
                                                  GlyphCodes(t, {});
                                                  return true;
                                              } catch (const ConversionError&) {
                                                  return false;
                                              }
                                          }, ExpectedOwnLetters());
                                  }},
                       d.Field);
        } catch (const ConversionError& e) {
            // Without a list the first error leaves ReadEach, so the one-argument ReadSettings
            // returns no record at all.
            if (!failed) throw;
            failed->push_back(e);
        }
    }
    // Unknown numbers, from a later version or an edited store, keep today's one rain.
    if (s.Monitors != 1 && s.Monitors != 2) s.Monitors = 0;
    return s;
}

}  // namespace

SaverSettingsRecord ReadSettings(SettingsStore& store) { return ReadEach(store, nullptr); }

SaverSettingsRecord ReadSettings(SettingsStore& store, std::vector<ConversionError>& failed) {
    return ReadEach(store, &failed);
}

MessageListType ReadMessages(SettingsStore& store) {
    // The list always starts with one empty text, ahead of any stored message. Only entries whose
    // key begins with "msg" and whose value is non-empty printable ASCII follow, in ListSection's
    // order, so the "dummy" entry written by SaveMessages is skipped.
    MessageListType list{std::string()};
    for (auto& [key, value] : store.ListSection(kMessagesSection)) {
        if (key.size() >= 3 && key.compare(0, 3, "msg") == 0 && !value.empty() &&
            IsPrintableText(value))
            list.push_back(std::move(value));
    }
    return list;
}

// A linear search over the 22 settings; the first matching key wins.
size_t SettingIndex(std::string_view key) {
    for (size_t i = 0; i < kSettings.size(); ++i)
        if (kSettings[i].Key == key) return i;
    throw std::out_of_range("no setting named " + std::string(key));
}

// Settings are written in SaveRank order, while `values` is indexed by place in kSettings. A
// non-text setting must hold an int32_t, or std::get throws std::bad_variant_access. Any non-zero
// flag is written "True", and Speed and Volume are written as the bar position, already in
// hundredths, so 100 means 1.0.
void SaveSettings(SettingsStore& store, const DialogValues& values) {
    for (size_t i : kSaveOrder) {
        const DialogValue& v = values[i];
        // A text setting given no text stores the empty one, its default.
        const std::string* text = std::get_if<std::string>(&v);
        store.Write(kSettingsSection, kSettings[i].Key,
                    kSettings[i].IsText() ? (text ? *text : std::string())
                    : kSettings[i].IsFlag() ? std::string(FlagText(std::get<int32_t>(v) != 0))
                                            : std::to_string(std::get<int32_t>(v)));
    }
}

void SaveMessages(SettingsStore& store, std::string_view text) {
    // The return value is ignored, since a first save finds no section to remove.
    store.DeleteSection(kMessagesSection);  // fails on the first save; the old lines go otherwise
    // This entry is written before any message, so the section exists even when the text is empty.
    store.Write(kMessagesSection, "dummy", "dummy");
    if (text.empty()) return;
    int index = 0;
    // Splits only on CRLF: "a\r\nb" gives msg0 "a" and msg1 "b", while a trailing CRLF adds an
    // empty last line that ReadMessages later drops.
    for (size_t start = 0;;) {
        size_t crlf = text.find("\r\n", start);
        std::string_view line = text.substr(start, crlf == std::string_view::npos ? text.npos : crlf - start);
        store.Write(kMessagesSection, "msg" + std::to_string(index++), line);
        if (crlf == std::string_view::npos) break;
        start = crlf + 2;
    }
}

// Only settings on a bar, plus Character (which has no control name), are checked. Check boxes,
// lists and text boxes are skipped, so Monitors is never reported.
std::vector<OutsideSetting> SettingsOutsideDialog(const SaverSettingsRecord& s) {
    std::vector<OutsideSetting> outside;
    for (const SettingDescription& d : kSettings) {
        const bool onBar = d.Bar.Max > d.Bar.Min;
        // Flags and lists take every stored value; Character's buttons hold four bits.
        if (!onBar && !d.Control.empty()) continue;
        // A setting that is not on a bar here can only be Character, which is bounded to
        // 0..kAllGlyphKinds.
        const int32_t min = onBar ? d.Bar.Min : 0, max = onBar ? d.Bar.Max : kAllGlyphKinds;
        // Reals are compared in stored form, rounded to the nearest integer; a Volume of 7.5 gives
        // 750, above the bar's 700, and is listed.
        const double value = std::visit(
            Overloaded{[](bool SaverSettingsRecord::*) { return 0.0; },
                       [&](int32_t SaverSettingsRecord::*f) { return static_cast<double>(s.*f); },
                       [&](float SaverSettingsRecord::*f) { return std::nearbyint(static_cast<double>(s.*f) * 100.0); },
                       [](std::string SaverSettingsRecord::*) { return 0.0; }},
            d.Field);
        if (value < min || value > max) outside.push_back({d.Key, value, min, max});
    }
    return outside;
}

std::string OutsideDialogText(const SaverSettingsRecord& s) {
    const std::vector<OutsideSetting> outside = SettingsOutsideDialog(s);
    if (outside.empty()) return {};
    std::string text = "Outside the settings dialog's ranges: ";
    for (size_t i = 0; i < outside.size(); ++i) {
        const OutsideSetting& o = outside[i];
        // A whole number as such; a real beyond any setting's reach in short form.
        char value[32];
        // Values below 1e15 print with no decimals, so 750 prints "750"; larger ones use %g so
        // they fit the 32-byte buffer.
        std::snprintf(value, sizeof value, std::fabs(o.Value) < 1e15 ? "%.0f" : "%g", o.Value);
        text += (i ? ", " : "") + std::string(o.Key) + " = " + value + " (" + std::to_string(o.Min) + " to " +
                std::to_string(o.Max) + ")";
    }
    // The empty return above means a record within every range yields no text at all.
    return text + ". The settings dialog repairs them: open it and close it.";
}

// Compares unsigned bytes, so every byte of a multi-byte UTF-8 character is 128 or more and fails.
bool IsPrintableText(std::string_view text) {
    for (unsigned char c : text)
        if (c < 32 || c > 126) return false;
    return true;
}

}  // namespace zarnek
