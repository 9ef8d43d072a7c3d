/*
 * Fills the picture samples and the colour field, and empties them again. A sample file that
 * cannot be read or decoded, or is too small, is logged and replaced by grey, so one bad file does
 * not stop the rest. Loading again simply overwrites the samples.
 */
#include "table/gui/bkg_images.h"

#include <QImage>
#include <string>

#include "foundations/file_names.h"
#include "foundations/gui/image_qt.h"
#include "foundations/log.h"
#include "foundations/utils.h"

std::array<QImage, kBkgPicCount> arBkgPicSamples;
QImage pGammaImage;

namespace {

constexpr int kSampleW = 63, kSampleH = 50;

QImage plainSample()
{
    QImage img(kSampleW, kSampleH, QImage::Format_RGB32);
    img.fill(QColor(0x98, 0x98, 0x98));
    return img;
}

} // namespace

void loadColorFormImages()
{
    const std::string folder = pFileNames ? pFileNames->sResourcePath : resourceFolderPath();
    for (size_t i = 0; i < arBkgPicSamples.size(); ++i) {
        const std::string path = folder + "/" + arBkgPicNames[i] + "-but.png";
        std::vector<uint8_t> bytes;
        std::string problem;
        QImage img;
        if (readRegularFile(path, bytes, 16u << 20, &problem)) {
            img.loadFromData(bytes.data(), qsizetype(bytes.size()));
            if (img.isNull()) problem = "not a picture";
        }
        // A null QImage is 0 x 0, so the size test catches a failed read even if problem stayed
        // empty. Larger pictures pass uncut; 63 x 49 does not.
        const std::string why = !problem.empty()                                    ? problem
                                : img.width() < kSampleW || img.height() < kSampleH ? "smaller than 63 x 50"
                                                                                      : "";
        if (!why.empty()) {
            logLine("background sample \"" + path + "\" not usable (" + why + "): showing grey");
            img = plainSample();
        }
        arBkgPicSamples[i] = img;
    }
    // miGammaBitmap must be loaded first, because pGammaImage is made from it.
    loadGammaBitmap();
    pGammaImage = copyNSImage(*miGammaBitmap);
}

void freeColorFormImages()
{
    for (QImage &img : arBkgPicSamples)
        img = QImage();
    pGammaImage = QImage();
    freeGammaBitmap();
}
