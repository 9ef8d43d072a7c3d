#include "app/gui/language.h"

#include <QFile>

#include "app/gui/help_form.h"
#include "app/gui/options_form.h"
#include "library/gui/download_form.h"
#include "app/settings.h"
#include "library/gui/open_form.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "table/pockets.h"
#include "table/weight.h"
#include "table/windows.h"

// The built-in texts lie in the GUI's static library; naming their resource
// keeps it linked into the program. (Outside any namespace, as Qt asks.)
static void initBuiltInLanguage()
{
    Q_INIT_RESOURCE(builtin_language);
}

namespace {

// Menu items by number with their title keys.
struct TItemKey {
    int item;
    const char *key;
};
constexpr TItemKey kMenuItemKeys[] = {
    {1, "MM_AppAbout"},         {2, "MM_AppOptions"},          {3, "MM_AppHide"},
    {4, "MM_AppHideOthers"},    {5, "MM_AppShowAll"},          {6, "MM_AppQuit"},
    {8, "MM_FileOpen"},         {9, "MM_FileOpenRecent"},      {14, "MM_FileSave"},
    {15, "MM_FileSaveAs"},      {16, "MM_FileSaveSolvedImage"}, {17, "MM_FileDownload"},
    {19, "MM_GameSide0"},       {20, "MM_GameSide1"},          {21, "MM_GameThumb"},
    {22, "MM_GameBkgAll"},      {23, "MM_GameBkgCur"},         {24, "MM_GameInfo"},
    {25, "MM_GameSelectAll"},   {26, "MM_GameArrangeJigs"},    {27, "MM_GameGatherLostJigs"},
    {28, "MM_GameGlass"},       {29, "MM_GameWeight"},         {31, "MM_PocketsPocket0"},
    {32, "MM_PocketsPocket1"},  {33, "MM_PocketsPocket2"},     {34, "MM_PocketsPocket3"},
    {35, "MM_PocketsTile"},     {36, "MM_PocketsCascade"},     {41, "MM_HelpCont"},
    {42, "MM_HelpQuick"},       {43, "MM_HelpSiteHome"},       {44, "MM_HelpGameHome"},
    {45, "MM_HelpReport"},      {46, "MM_HelpCredits"},
};
constexpr const char *kMenuKeys[kMainMenuNum] = {"MM_App", "MM_File", "MM_Game", "MM_Pockets", "MM_Help"};
// Tool tips by button number; button 16 is the weight's, which titles it by its state.
constexpr TItemKey kToolbarKeys[] = {
    {0, "TB_Open"},     {1, "TB_Save"},     {2, "TB_Download"},  {3, "TB_BkgAll"},  {4, "TB_BkgCur"},
    {5, "TB_Thumb"},    {6, "TB_Info"},     {7, "TB_Side0"},     {8, "TB_Side1"},   {9, "TB_Pocket0"},
    {10, "TB_Pocket1"}, {11, "TB_Pocket2"}, {12, "TB_Pocket3"},  {13, "TB_SelectAll"}, {14, "TB_Arrange"},
    {15, "TB_Glass"},   {17, "TB_Options"}, {18, "TB_Help"},
};

// The dialogs made at start-up retitle themselves, in this order. Each
// dialog's call goes on its own line below when the dialog is built.
void translateDialogs()
{
    // open/save dialog
    if (pOpenForm)
        pOpenForm->translateForm();

    // download dialog
    if (pDownloadForm)
        pDownloadForm->translateForm();

    // options dialog
    if (pOptionsForm)
        pOptionsForm->translateForm();

    // help viewer
    if (pHelpForm)
        pHelpForm->translateForm();
}

// The English texts built into the program (builtin_language.qrc, made from
// the shipped english.lng) as the dictionary. False when they cannot be read.
bool setBuiltInEnglish()
{
    initBuiltInLanguage();
    QFile file(QStringLiteral(":/language/english.lng"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::string error;
    std::optional<TLangDict> d =
        parseStringsFile(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), &error);
    if (!d) {
        logLine("built-in English texts: " + error);
        return false;
    }
    pLang->setDict(std::move(*d));
    return true;
}

} // namespace

bool loadLanguageFile(const std::string &path)
{
    // Until a language file has loaded, the built-in English texts stand in,
    // so that a missing or broken file leaves no key and no blank caption.
    const bool builtIn = pLang && !pLang->Dict && setBuiltInEnglish();
    const bool loaded = loadLanguageDict(path);
    if (!loaded && !builtIn)
        return false;
    for (int i = 0; i < kMainMenuNum; ++i)
        setMainMenuTitle(i, kMenuKeys[i]);
    for (const TItemKey &k : kMenuItemKeys)
        setMenuItemTitle(k.item, k.key);
    for (const TItemKey &k : kToolbarKeys)
        setToolbarItemTip(k.item, k.key);
    if (OMyWin *thumb = getWinByIndex(MW_THUMB))
        thumb->setCaption(getLangText("MM_GameThumb"));
    for (int32_t i = MW_POCKET; i < MW_POCKET + 4; ++i)
        if (OMyWin *pocket = getWinByIndex(i))
            updatePocketCaption(*pocket);
    // Titles that follow the state of play: the current window's Background
    // and Select-all items, the weight's item and tool tip.
    translateCurWinItems();
    if (pWeight)
        pWeight->updateButton();
    translateDialogs();
    return loaded;
}

void installLanguageLoader()
{
    setLanguageLoader(loadLanguageFile);
}
