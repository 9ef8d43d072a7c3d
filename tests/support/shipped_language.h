// The shipped languages' texts for tests: the dictionary of one language file
// of the source tree, or that language as the interface language of a test
// (pLang on the source tree's language folder, the earlier pLang back
// afterwards).
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "foundations/file_names.h"
#include "foundations/lang.h"

inline TLangDict shippedTexts(const std::string &name)
{
    const std::string path = std::string(TOLVA_SOURCE_RESOURCES) + "/language/" + name + ".lng";
    std::string error;
    auto dict = readStringsFile(path, &error);
    EXPECT_TRUE(dict) << path << ": " << error;
    return dict ? std::move(*dict) : TLangDict{};
}

class ShippedLanguage {
public:
    explicit ShippedLanguage(const std::string &name) : lang_(OFileNames(TOLVA_SOURCE_RESOURCES)), saved_(pLang)
    {
        lang_.setDict(shippedTexts(name));
        lang_.sCurLang = name;
        pLang = &lang_;
    }
    ~ShippedLanguage() { pLang = saved_; }
    ShippedLanguage(const ShippedLanguage &) = delete;
    ShippedLanguage &operator=(const ShippedLanguage &) = delete;

private:
    OLangP lang_;
    OLangP *saved_;
};
