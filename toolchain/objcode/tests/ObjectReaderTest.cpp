#include "toolchain/objcode/ObjectReader.h"
#include "toolchain/objcode/ObjectTags.h"
#include "toolchain/objcode/ObjectWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using objcode::CObjectReader;
using objcode::CObjectWriter;
using objcode::ObjectItem;

namespace {

std::vector<ObjectItem> ScanAll(const std::string& text, std::vector<int>* results = nullptr) {
    std::istringstream in(text);
    CObjectReader reader(in);
    std::vector<ObjectItem> items;
    while (!reader.AtEnd()) {
        int r = reader.LoadModule([&](const ObjectItem& item) { items.push_back(item); });
        if (results) results->push_back(r);
    }
    return items;
}

std::string Tags(const std::vector<ObjectItem>& items) {
    std::string tags;
    for (const ObjectItem& item : items) tags += item.tag;
    return tags;
}

}  // namespace

// Every tag written by the writer reads back with the values and names it was given.
TEST(ObjectReader, ReadsBackEveryTagTheWriterWrites) {
    std::string text;
    CObjectWriter writer(text);
    std::vector<ObjectItem> written;
    unsigned n = 0x1001;
    for (char tag : objcode::AllTags()) {
        if (tag == 'F' || tag == ':') continue;
        ObjectItem item;
        item.tag = tag;
        std::string layout = objcode::FindTag(tag)->fields;
        int hexFields = 0;
        for (char kind : layout) {
            if (kind == 'h' || kind == 'x') {
                std::uint16_t v = static_cast<std::uint16_t>(kind == 'x' ? (n & 0xFF) : n);
                (hexFields++ == 0 ? item.value : item.second) = v;
                n += 0x0111;
            }
            if (kind == 'n') item.name = "SYM" + std::string(1, tag) + "  ";
            if (kind == 'N') item.name = "MODULE" + std::string(1, tag) + " ";
        }
        writer.WriteItem(tag, item.value, item.second, item.name);
        written.push_back(item);
    }
    writer.WriteItem(':', 0, 0, " fin du module");

    std::vector<int> results;
    std::vector<ObjectItem> read = ScanAll(text, &results);
    ASSERT_EQ(results, std::vector<int>{1});
    std::vector<ObjectItem> data;
    for (const ObjectItem& item : read)
        if (item.tag != 'F' && item.tag != ':') data.push_back(item);
    ASSERT_EQ(data.size(), written.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        SCOPED_TRACE(std::string("tag ") + written[i].tag);
        EXPECT_EQ(data[i].tag, written[i].tag);
        EXPECT_EQ(data[i].value, written[i].value);
        EXPECT_EQ(data[i].second, written[i].second);
        EXPECT_EQ(data[i].name, written[i].name);
    }
    EXPECT_EQ(read.back().tag, ':');
    EXPECT_EQ(read.back().text, " fin du module");
}

TEST(ObjectReader, SkipsWhatIsNoTagAndReadsMissingDigitsAsZero) {
    struct Case {
        const char* line;
        const char* tags;
        std::uint16_t firstValue;
    };
    const Case cases[] = {
        {"  Lx,O  B12ab", "B", 0x12AB},  // blanks, L, O, lower case and punctuation skipped
        {"B1Z", "BZ", 0x1000},           // Z is no digit: it ends the field and is read as a tag
        {"B", "B", 0x0000},              // field cut off by the end of the line
        {"bF", "b", 0x00F0},             // F is a digit of the byte field, not an end of record
        {"b7", "b", 0x0070},
        {"B0001F B0002", "BF", 0x0001},  // F abandons the rest of the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ObjectItem> items;
        CObjectReader::ScanLine(c.line, [&](const ObjectItem& item) { items.push_back(item); });
        EXPECT_EQ(Tags(items), c.tags);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].value, c.firstValue);
    }
}

TEST(ObjectReader, NameFieldTakesAnyCharactersUpToTheLineEnd) {
    std::vector<ObjectItem> items;
    CObjectReader::ScanLine("40010A B:C940010AB", [&](const ObjectItem& item) { items.push_back(item); });
    ASSERT_EQ(Tags(items), "44");  // the name swallows the ":" and "9" inside it
    EXPECT_EQ(items[0].name, "A B:C9");
    EXPECT_EQ(items[1].name, "AB");  // short at the end of the line
}

TEST(ObjectReader, ModulesEndAtTheColonOrAtTheEndOfTheText) {
    // CR LF lines, empty lines, and a last module without its ":" line.
    const std::string text =
        "00002FIRST   B1111F\r\n"
        "\r\n"
        ":first\r\n"
        "00002SECOND  B2222F\n"
        ":second\n"
        "\n"
        "00002THIRD   B3333F\n";
    std::vector<int> results;
    std::vector<ObjectItem> items = ScanAll(text, &results);
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(Tags(items), "0BF:0BF:0BF");
    EXPECT_EQ(items[3].text, "first");
    EXPECT_EQ(items[9].value, 0x3333);
}

TEST(ObjectReader, EmptyTextGivesNoModule) {
    std::vector<int> results;
    EXPECT_TRUE(ScanAll("", &results).empty());
    EXPECT_TRUE(results.empty());
}
