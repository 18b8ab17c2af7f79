/*
 * Keeps settings under HKEY_CURRENT_USER, one subkey per section below root_. Read falls back when
 * the key or value is missing. Write creates the key and, for a name not yet present, appends it
 * to the name list in the default value before setting the REG_SZ value. ListSection collects the
 * string values and orders them by that list, matching names without regard to case, then adds the
 * unlisted ones. DeleteSection removes the section with all it holds.
 */
#include "windows/RegistryStore.h"

#include <windows.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "windows/WideText.h"
#include "windows/Win32Handles.h"

namespace zarnek {
namespace {

// An empty handle when the key is missing or cannot be opened with this access; callers take that
// as a section with nothing in it.
UniqueKey OpenKey(const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
    return UniqueKey(key);
}

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// nullptr name: the key's unnamed default value.
std::optional<RawValue> QueryValue(HKEY key, const wchar_t* name) {
    RawValue v;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size);
    // The first call only learns the size. If the value grew in between, ERROR_MORE_DATA brings
    // the new size and the read is tried again; any other status, a missing value among them,
    // gives nothing.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        v.data.resize(size);
        status = RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size);
        if (status == ERROR_SUCCESS) {
            v.data.resize(size);
            return v;
        }
    }
    return std::nullopt;
}

std::wstring WideFromBytes(const std::vector<BYTE>& data) {
    // Dividing by the character size drops an odd trailing byte. A stored string may or may not
    // end in terminators, so TextOf trims them.
    std::wstring s(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    return s;
}

// The text a value stands for; nothing for types that hold no text.
std::optional<std::string> TextOf(const RawValue& v) {
    switch (v.type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // "abc" stored with its terminator is 8 bytes, 4 characters, trimmed to "abc".
            std::wstring s = WideFromBytes(v.data);
            while (!s.empty() && s.back() == L'\0') s.pop_back();
            return Narrow(s);
        }
        case REG_DWORD:
            if (v.data.size() == sizeof(DWORD)) {
                DWORD d;
                memcpy(&d, v.data.data(), sizeof d);
                // The DWORD is read as signed: 0xFFFFFFFF gives "-1".
                return std::to_string(static_cast<int32_t>(d));
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::vector<std::wstring> ReadOrder(HKEY key) {
    std::vector<std::wstring> names;
    auto v = QueryValue(key, nullptr);
    // Only a REG_MULTI_SZ default counts as the list; anything else gives no order.
    if (!v || v->type != REG_MULTI_SZ) return names;
    std::wstring all = WideFromBytes(v->data);
    // "A\0B\0\0" splits into A and B; the empty piece between the last two terminators is skipped.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(L'\0', start);
        if (end == std::wstring::npos) end = all.size();
        if (end > start) names.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void WriteOrder(HKEY key, const std::vector<std::wstring>& names) {
    std::wstring all;
    // Each name ends in a terminator and one more closes the list: A and B give "A\0B\0\0", 5
    // characters, 10 bytes.
    for (auto& n : names) all += n + L'\0';
    all += L'\0';
    RegSetValueExW(key, nullptr, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(all.data()),
                   static_cast<DWORD>(all.size() * sizeof(wchar_t)));
}

// Value names compare without regard to case in the registry.
std::wstring NameKey(std::wstring name) {
    // Upper-cased in place, so "Speed" and "SPEED" find the same entry.
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

}  // namespace

std::wstring RegistryStore::SectionPath(std::string_view section) const {
    // A root of "Software\X" and section "Main" give "Software\X\Main".
    return root_ + L"\\" + Widen(section);
}

std::wstring RegistryStore::DisplayPath(std::string_view section) const {
    return L"HKEY_CURRENT_USER\\" + SectionPath(section);
}

std::string RegistryStore::Read(std::string_view section, std::string_view key, std::string_view fallback) {
    UniqueKey k = OpenKey(SectionPath(section), KEY_QUERY_VALUE);
    if (!k) return std::string(fallback);
    auto v = QueryValue(k.get(), Widen(key).c_str());
    // No key or no value gives the fallback; a value of another type gives the placeholder below.
    if (!v) return std::string(fallback);
    // A value of a type that holds no text is shown as such, and fails every conversion.
    return TextOf(*v).value_or("<registry value of type " + std::to_string(v->type) + ">");
}

void RegistryStore::Write(std::string_view section, std::string_view key, std::string_view text) {
    HKEY raw = nullptr;
    // Creates the section key if missing, so the first write of a section makes it.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS)
        return;
    UniqueKey k(raw);
    std::wstring name = Widen(key);
    // Only a name with no value yet joins the list, so rewriting a key keeps its first place. The
    // list is written before the value.
    if (!QueryValue(k.get(), name.c_str())) {
        auto order = ReadOrder(k.get());
        order.push_back(name);
        WriteOrder(k.get(), order);
    }
    std::wstring value = Widen(text);
    // The size counts the terminator: "12" is 3 characters, 6 bytes.
    RegSetValueExW(k.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

bool RegistryStore::DeleteSection(std::string_view section) {
    // False when the section is missing or cannot be removed.
    return RegDeleteTreeW(HKEY_CURRENT_USER, SectionPath(section).c_str()) == ERROR_SUCCESS;
}

SettingsStore::Entries RegistryStore::ListSection(std::string_view section) {
    Entries entries;
    UniqueKey k = OpenKey(SectionPath(section), KEY_QUERY_VALUE);
    if (!k) return entries;

    std::vector<std::pair<std::wstring, std::string>> present;
    for (DWORD i = 0;; ++i) {
        // Sized for the longest value name the registry allows. On return nameLength holds the
        // characters read, without the terminator.
        wchar_t name[16384];
        DWORD nameLength = static_cast<DWORD>(std::size(name));
        if (RegEnumValueW(k.get(), i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The unnamed default value holds the order list and is not itself a setting.
        if (nameLength == 0) continue;  // the order list itself
        auto v = QueryValue(k.get(), name);
        // Only string values pass, so TextOf always has text for them below.
        if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) continue;
        present.emplace_back(std::wstring(name, nameLength), *TextOf(*v));
    }

    std::unordered_map<std::wstring, size_t> byName;
    for (size_t i = 0; i < present.size(); ++i) byName.emplace(NameKey(present[i].first), i);
    std::vector<bool> taken(present.size(), false);
    auto take = [&](size_t i) {
        taken[i] = true;
        entries.emplace_back(Narrow(present[i].first), present[i].second);
    };
    // With Color, Speed and Extra present and the list Speed, Color: Speed, then Color, then
    // Extra. Listed names with no value are skipped, and a name listed twice is taken once.
    for (const std::wstring& name : ReadOrder(k.get())) {
        auto it = byName.find(NameKey(name));
        if (it != byName.end() && !taken[it->second]) take(it->second);
    }
    for (size_t i = 0; i < present.size(); ++i)
        if (!taken[i]) take(i);
    return entries;
}

}  // namespace zarnek
