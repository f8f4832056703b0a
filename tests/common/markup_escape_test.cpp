#include <gtest/gtest.h>

#include <string>

#include "common/cp1251.h"

namespace vk7 {
namespace {

// The one escape of the HTML protocol and the office blanks: the four markup characters become
// entities wherever they stand, also in a text that already looks escaped; every other byte,
// Cyrillic in either encoding, the apostrophe and control codes, stays as it is.
TEST(MarkupEscape, TheMarkupCharactersAndNothingElse) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a&b", "a&amp;b"},
        {"<td>", "&lt;td&gt;"},
        {"\"x\"", "&quot;x&quot;"},
        {"&amp;", "&amp;amp;"},
        {"O'Neil\t1", "O'Neil\t1"},
        {RU("Бензол < 0,5 мг/м3 & \"ПДК\""), RU("Бензол &lt; 0,5 мг/м3 &amp; &quot;ПДК&quot;")},
        {"\xD0\x91<", "\xD0\x91&lt;"},  // UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(escapeMarkup(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace vk7
