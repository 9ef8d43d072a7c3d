// The recent-files list: at most four paths, most recent first, distinct
// without regard to letter case, mirrored into the four numbered items of the
// File menu's Open Recent submenu through a title hook.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int32_t kLastFilesMax = 4;
// The menu items of the list's entries: 10 to 13.
inline constexpr int32_t kMenuItemLast0 = 10;

class OLastFiles {
public:
    // Shows entry i in its menu item (tag i) with the title given, visible
    // and enabled. Set by the main form; empty in headless use.
    using TItemTitleHook = std::function<void(int32_t i, const std::string &title)>;

    OLastFiles() = default;
    explicit OLastFiles(TItemTitleHook hook) : setItemTitle(std::move(hook)) {}

    // Puts the path first (a path already in the list, in any letter case,
    // moves up with the new spelling; a fifth one drops the last), then
    // retitles the items. A blank path only retitles.
    void update(const std::string &path);
    // Appends a stored path (settings reading): blank paths, paths already
    // listed and paths beyond the limit are skipped; nothing is retitled.
    void append(const std::string &path);
    int32_t filesCount() const { return int32_t(arFileNames.size()); }
    // The path at a position; "" outside the list.
    std::string fileAt(int32_t i) const;
    // "%d. %@": the number from 1 and the path's last component.
    static std::string itemTitle(int32_t i, const std::string &path);

    std::vector<std::string> arFileNames;
    TItemTitleHook setItemTitle;

private:
    int32_t find(const std::string &path) const;
};

// Made by the main form's initForm, released by its releaseForm.
extern OLastFiles *pLastFiles;
