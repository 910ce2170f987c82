// --lang's value: a tag, a locale name as people write it, or a language id.
#include <cstdint>
#include <optional>
#include <string>

#include "err.hpp"
#include "utf8.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vekra {
namespace err {
namespace {

struct locale {
  const char* name;  // lower case, '-' between language and region
  system::language_id id;
};

// The tags take the region whose texts people most often mean by them. Off
// Windows the locale names are read here too (the ids are MAKELANGID's of
// winnt.h's LANG_* and SUBLANG_*); on Windows the system reads them.
constexpr locale locales[] = {
    {"en", 0x0409},    {"de", 0x0407},    {"es", 0x0C0A},    {"fr", 0x040C},    {"it", 0x0410},
    {"ja", 0x0411},    {"ko", 0x0412},    {"pl", 0x0415},    {"pt", 0x0416},    {"ru", 0x0419},
    {"uk", 0x0422},    {"zh", 0x0804},    {"ar-sa", 0x0401}, {"cs-cz", 0x0405}, {"da-dk", 0x0406},
    {"de-at", 0x0C07}, {"de-ch", 0x0807}, {"de-de", 0x0407}, {"el-gr", 0x0408}, {"en-au", 0x0C09},
    {"en-ca", 0x1009}, {"en-gb", 0x0809}, {"en-us", 0x0409}, {"es-es", 0x0C0A}, {"es-mx", 0x080A},
    {"fi-fi", 0x040B}, {"fr-be", 0x080C}, {"fr-ca", 0x0C0C}, {"fr-ch", 0x100C}, {"fr-fr", 0x040C},
    {"he-il", 0x040D}, {"hu-hu", 0x040E}, {"it-it", 0x0410}, {"ja-jp", 0x0411}, {"ko-kr", 0x0412},
    {"nb-no", 0x0414}, {"nl-be", 0x0813}, {"nl-nl", 0x0413}, {"pl-pl", 0x0415}, {"pt-br", 0x0416},
    {"pt-pt", 0x0816}, {"ro-ro", 0x0418}, {"ru-ru", 0x0419}, {"sk-sk", 0x041B}, {"sv-se", 0x041D},
    {"th-th", 0x041E}, {"tr-tr", 0x041F}, {"uk-ua", 0x0422}, {"zh-cn", 0x0804}, {"zh-hk", 0x0C04},
    {"zh-tw", 0x0404},
};

constexpr bool is_tag(const locale& l) { return l.name[2] == '\0'; }

// "pt_BR.UTF-8" as "pt-br": lower case, '-' for '_', without a code page or
// modifier.
std::string normalised(const std::string& text) {
  std::string name;
  for (const char c : text) {
    if (c == '.' || c == '@') break;
    name += c == '_' ? '-' : ascii_lower(c);
  }
  return name;
}

#if defined(_WIN32)
constexpr bool system_reads_locale_names = true;

std::optional<system::language_id> system_locale(const std::string& name) {
  std::wstring wide;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    wide += static_cast<wchar_t>(c);
  }
  const LCID lcid = LocaleNameToLCID(wide.c_str(), 0);
  if (lcid == 0 || lcid == LOCALE_CUSTOM_UNSPECIFIED || lcid == LOCALE_CUSTOM_DEFAULT) {
    return std::nullopt;
  }
  return LANGIDFROMLCID(lcid);
}

bool valid_id(system::language_id id) {
  return IsValidLocale(MAKELCID(id, SORT_DEFAULT), LCID_SUPPORTED) != 0;
}
#else
constexpr bool system_reads_locale_names = false;

std::optional<system::language_id> system_locale(const std::string&) { return std::nullopt; }

// A language of the table, in any of its regions (the sublanguage, the top 6
// bits, is not 0: neutral ids name no locale).
bool valid_id(system::language_id id) {
  for (const locale& l : locales) {
    if ((l.id & 0x3FFu) == (id & 0x3FFu) && (id >> 10) != 0) return true;
  }
  return false;
}
#endif

}  // namespace

std::optional<system::language_id> parse_language(const std::string& text) {
  const std::string name = normalised(text);
  // LocaleNameToLCID takes "" for the user's own locale: no language named.
  if (name.empty()) return std::nullopt;
  for (const locale& l : locales) {
    if (name == l.name && (is_tag(l) || !system_reads_locale_names)) return l.id;
  }
  if (const std::optional<system::language_id> id = system_locale(name)) return id;
  // Otherwise a number, as a LANGID is: unsigned, 16 bits, a valid locale.
  const parsed_number number = parse_number(text);
  if (!number.error.empty() || number.values.size() != 1 || number.values[0].bare_hexadecimal ||
      text[0] == '-' || text[0] == '+') {
    return std::nullopt;
  }
  const std::uint32_t id = number.values[0].bits;
  if (id == 0 || id > 0xFFFF || !valid_id(id)) return std::nullopt;
  return id;
}

}  // namespace err
}  // namespace vekra
