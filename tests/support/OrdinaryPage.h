#pragma once
// An ordinary web page of about `units` code units, made from `seed`: a
// head with a title, style and script, then a body of navigation, nested
// blocks, an article with its heading (class "title"), a block of class
// "content" with paragraphs of Chinese and Latin text, links, pictures,
// tables, comments and references, and an empty block of class "ad" before
// one with a link. Shared by the content rule's test and
// its benchmark.
#include "base/CWString.h"

#include <cstdint>
#include <random>
#include <string>

inline CWString OrdinaryPage(std::size_t units, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](std::initializer_list<std::u16string_view> items) {
        return *(items.begin() + random() % items.size());
    };
    const auto number = [&random](int below) {
        return std::u16string(CWString::FromUtf8(std::to_string(random() % static_cast<std::uint32_t>(below))).View());
    };
    const auto words = [&](int count) {
        std::u16string text;
        for (int i = 0; i < count; ++i) {
            text += pick({u"巧纶", u"文件", u"改名", u"网页", u"内容", u"标题", u"the ", u"page ", u"name ", u"and ",
                          u"2023", u"，", u"。", u"&nbsp;", u"&amp;", u"&#20013;", u" "});
        }
        return text;
    };
    std::u16string page =
        u"<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + words(6) +
        u"</title>\r\n<link rel=\"stylesheet\" href=\"/css/site.css\">\r\n<style>\r\n" +
        u".nav a { color: #333; }\r\n.content p { margin: 0 0 1em; }\r\n</style>\r\n"
        u"<script>\r\nvar n = 1; if (n < 2 && n > 0) { n++; }\r\n</script>\r\n</head>\r\n"
        u"<body class=\"home\">\r\n<div class=\"ad\"> </div>\r\n<div id=\"header\" class=\"header\">\r\n"
        u"<ul class=\"nav\">\r\n";
    for (int i = 0; i < 8; ++i) {
        page += u"<li class=\"nav-item\"><a href=\"/list/" + number(1000) + u".html\" title=\"" + words(2) + u"\">" +
                words(2) + u"</a></li>\r\n";
    }
    page += u"</ul>\r\n</div>\r\n<div class=\"main\">\r\n<div class=\"article\">\r\n<h1 class=\"title\">" + words(5) +
            u"</h1>\r\n<div class=\"content\">\r\n";
    while (page.size() + 200 < units) {
        switch (random() % 8) {
        case 0:
            page += u"<div class=\"row\"><div class=\"col\"><span class=\"date\">" + number(2024) + u"-0" + number(9) +
                    u"</span> " + words(4) + u"</div></div>\r\n";
            break;
        case 1:
            page += u"<p><img src=\"/img/" + number(100000) + u".jpg\" alt=\"" + words(2) + u"\" /><br/>" + words(6) +
                    u"</p>\r\n";
            break;
        case 2:
            page += u"<table class=\"list\"><tr><td>" + words(2) + u"</td><td><a href=\"/a/" + number(500) + u"\">" +
                    words(3) + u"</a></td></tr></table>\r\n";
            break;
        case 3:
            page += u"<!-- " + words(3) + u" -->\r\n";
            break;
        default:
            page += u"<p>" + words(12) + u"<strong>" + words(2) + u"</strong>" + words(8) + u"</p>\r\n";
            break;
        }
    }
    page += u"</div>\r\n</div>\r\n</div>\r\n<div class=\"ad\"><a href=\"/ad\">广告</a></div>\r\n"
            u"<div class=\"footer\"><p>&copy; 2023 " +
            words(3) + u"</p></div>\r\n</body>\r\n</html>\r\n";
    return CWString(page);
}
