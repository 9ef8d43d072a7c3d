// Retitling of menus and toolbar items by number, flag pictures, screen scale.
#include "foundations/gui/lang_gui.h"

#include "foundations/file_names.h"
#include "foundations/lang.h"
#include "foundations/utils.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

// QPointer slots turn null by themselves when Qt deletes the action or menu, so the setters can
// test a slot at any time instead of touching a dead object.
std::array<QPointer<QAction>, kMainMenuItemNum> arMainMenuItems;
std::array<QPointer<QAction>, kToolbarItemNum> arToolbarItems;
std::array<QPointer<QMenu>, kMainMenuNum> arMainMenus;

namespace {

// Menu titles treat "&" as a shortcut marker; a text shows as written.
QString menuTitle(std::string_view key)
{
    // With the doubling, a text such as "Save & Quit" reaches Qt as "Save && Quit" and keeps its
    // "&" on screen.
    return langText(key).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Flags are small pictures; a file that claims a huge size is not decoded.
QImage readFlag(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (!readRegularFile(path, bytes, 4u << 20, nullptr))
        return {};
    // fromRawData does not copy, so the array, the buffer and the reader all look into bytes,
    // which has to outlive them and stay unresized until read() is done.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for before the decode, so an oversized picture costs no pixel memory. A
    // format that cannot tell its size gives an invalid one and is refused as well; 1024 x 1024
    // still passes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 1024 || size.height() > 1024)
        return {};
    return reader.read();
}

} // namespace

QString langText(std::string_view key)
{
    return QString::fromStdString(getLangText(key));
}

QString langTextML(std::string_view key)
{
    return QString::fromStdString(getLangTextML(key));
}

void setMenuItemTitle(int item, std::string_view key)
{
    // The range test comes first because indexing a std::array is unchecked.
    if (item < 0 || item >= kMainMenuItemNum || !arMainMenuItems[item])
        return;
    arMainMenuItems[item]->setText(menuTitle(key));
}

void setMainMenuTitle(int pos, std::string_view key)
{
    if (pos < 0 || pos >= kMainMenuNum || !arMainMenus[pos])
        return;
    arMainMenus[pos]->setTitle(menuTitle(key));
}

void setToolbarItemTip(int button, std::string_view key)
{
    if (button < 0 || button >= kToolbarItemNum || !arToolbarItems[button])
        return;
    // Takes the plain text, not menuTitle, so "&" is not doubled here.
    arToolbarItems[button]->setToolTip(langText(key));
}

QImage langFlagImage(const OLangDesc &lang)
{
    QImage img = readFlag(lang.sImagePath);
    // The custom flag is tried whenever the first picture gives no image, whether it is
    // unreadable, too large or undecodable.
    if (img.isNull() && pLang)
        img = readFlag(pLang->sCustomFlagPath);
    return img;
}

void readScreenScale()
{
    fScrScaleFactor = 1.0;
    // The cast also fails on a null instance, so without a GUI application the screen is not
    // queried and the factor stays 1.0.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            fScrScaleFactor = screen->devicePixelRatio();
}
