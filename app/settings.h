// The player's settings: defaults, the settings file "settings.dat" (an XML
// property list whose values are all strings), the two preset mouse schemes,
// the download sources, the web links, and the hook through which the GUI
// loads and retitles an interface language.
//
// What other parts call: writeSettings() after the options dialog's OK and when
// the download dialog closes with its source switched; sDnSrc, arDnSources,
// getDnSrcIndex, getHttpPrefix, isDnSrcValid for downloads; arPresetMA for the
// options dialog; openURL / openSitePage for web links (never a browser in tests:
// setUrlOpener replaces the opener).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundations/utils.h"
#include "table/mouse.h"

// The two download-server hosts the options dialog offers; both on this
// machine's loopback, on the port of the project's download server. The
// second one is the default source.
inline constexpr int32_t kDnSrcPort = 8470;
inline constexpr int32_t kDnSrcCount = 2;
extern const std::array<std::string, kDnSrcCount> arDnSources;
// The two web-site base addresses that openSitePage opens pages of.
extern const std::array<std::string, 2> arSiteBases;

// The download-server host (host or host:port) and whether the next start
// resets it to the default once.
extern std::string sDnSrc;
extern uint8_t bFirstSetDefaultDnSrc;

// The two preset mouse schemes of the options dialog; preset 0 is the default.
extern std::array<MOUSE_SCHEMA, 2> arPresetMA;

// The default download source (arDnSources[1]).
const std::string &defaultDnSrc();
// The position of the host in arDnSources, compared without regard to case; 0
// when it is not there.
int32_t getDnSrcIndex(const std::string &host);
// "http://": the scheme the download addresses start with.
std::string getHttpPrefix();
// The product page name, "tolva-yem.htm".
std::string getHomePageName();
// True for a download source of the form host[:port]: letters, digits, "."
// and "-", then optionally ":" and 1 to 5 digits. Anything else (a "/", "@",
// "?" or "#") would change what the address asks for.
bool isDnSrcValid(const std::string &host);

// Opens an address with the system's browser (through the installed opener;
// without one, nothing happens and a line goes to the log).
void openURL(const std::string &url);
// Opens base + "/" + page for both site base addresses (two pages).
void openSitePage(const std::string &page);
using TUrlOpener = std::function<void(const std::string &url)>;
void setUrlOpener(TUrlOpener opener);
bool hasUrlOpener();

// Loads a language file and retitles the interface. The GUI installs the full
// loader (app/gui/language.h); the core's own only fills the dictionary.
using TLanguageLoader = std::function<bool(const std::string &path)>;
void setLanguageLoader(TLanguageLoader loader);
bool loadLanguage(const std::string &path);
// The core's part of loading a language: "Could not find language file"
// when there is no file; else the file's entries replace the dictionary.
// False when the file is missing or cannot be read (the second with the
// message "MS_CantReadLangFile"); the dictionary then stays as it was.
bool loadLanguageDict(const std::string &path);
// Makes the installed language `name` the interface language: its file
// loaded (loadLanguage) and sCurLang := name. False when the file does not
// load; the current language then stays, its texts and its name alike.
bool switchLanguage(const std::string &name);

// Every default of the settings table, and the default language loaded.
void setDefaultSettings();
// The defaults, then what the settings file holds, each value brought into
// its range. A missing file, or one that is not a dictionary of strings,
// leaves the defaults.
void readSettings();
// The settings file's dictionary; nullopt when there is none or it cannot be read.
std::optional<TDict> readSettingsFile();
// Writes the settings file (through a temporary file and a rename, so a good
// file is never replaced by a half-written one). False (and a log line) when
// it could not be written.
bool writeSettings();

// The settings as the file's dictionary, and the dictionary applied (both in
// the table's order; applying does not reset to the defaults first).
TDict settingsDict();
void applySettingsDict(const TDict &d);

// The property-list form: a <plist> with one <dict> of <key>/<string> pairs.
// Parsing is lenient about the prologue, comments and white space; anything
// else (another value type, nesting, broken markup) gives nullopt.
std::string writeSettingsPlist(const TDict &d);
std::optional<TDict> parseSettingsPlist(const uint8_t *data, size_t size);
// The largest settings file read (bytes); a larger one counts as unreadable.
inline constexpr size_t kMaxSettingsFileSize = 1u << 20;
