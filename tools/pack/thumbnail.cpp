/*
 * Reads a thumbnail box from text and shrinks an encoded picture into such a box, working wholly
 * in memory. Qt decodes the bytes upright, the image is scaled and re-encoded as JPEG, and the
 * caller's vector is replaced only after encoding succeeds.
 */
#include "tools/pack/thumbnail.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

#include "foundations/image_codecs.h"
#include "foundations/utils.h"

bool parseThumbBox(const std::string &text, int32_t &w, int32_t &h) {
    const size_t x = text.find('x');
    // Without an x both sides come from the whole text, so "240" gives 240 x 240; "1x2x3" fails
    // because "2x3" is not all digits.
    const std::string a = text.substr(0, x), b = x == std::string::npos ? a : text.substr(x + 1);
    auto number = [](const std::string &s, int32_t &v) {
        // Five digits at most keep stoi within int32_t.
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(s);
        return v >= 1;
    };
    // A bad height still leaves w changed.
    return number(a, w) && number(b, h);
}

bool makeThumbnailJpeg(const std::vector<uint8_t> &picture, int32_t w, int32_t h, std::vector<uint8_t> &out,
                       std::string *error) {
    QByteArray bytes(reinterpret_cast<const char *>(picture.data()), static_cast<qsizetype>(picture.size()));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    reader.setAutoTransform(true);  // upright, as the game shows the picture
    TCodecDamageWatch watch;
    QImage img = reader.read();
    if (img.isNull()) {
        if (error) *error = "picture not decodable: " + reader.errorString().toStdString();
        return false;
    }
    // A decoder can return an image from damaged data, so a non-null result is not enough.
    if (watch.damaged()) {
        if (error) *error = "picture damaged: " + watch.damage();
        return false;
    }
    int32_t tw = img.width(), th = img.height();
    fitSize(tw, th, w, h);
    // The fitted sides already carry the proportions, so the scaling takes them exactly.
    if (tw != img.width() || th != img.height())
        img = img.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    img = img.convertToFormat(QImage::Format_RGB888);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(img)) {
        if (error) *error = "thumbnail not encodable: " + writer.errorString().toStdString();
        return false;
    }
    out.assign(jpeg.constData(), jpeg.constData() + jpeg.size());
    return true;
}

