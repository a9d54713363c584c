#include <gtest/gtest.h>

#include "scenes/content.h"

namespace br {
namespace {

std::string errorOf(std::string_view text, void (*read)(const ContentNode&)) {
    try {
        read(ContentFile::fromText(text, "content/x.json").root());
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

TEST(ContentTest, ErrorsNameTheFileThePlaceAndWhatWasExpected) {
    struct Case {
        const char* text;
        void (*read)(const ContentNode&);
        const char* message;
    };
    const Case cases[] = {
        {R"({"vehicles":[{"price":100},{"price":"cheap"}]})",
         [](const ContentNode& r) { r.at("vehicles").at(1).getInt("price"); },
         "content/x.json: /vehicles/1/price: expected an integer, found a string"},
        {R"({"vehicles":{}})", [](const ContentNode& r) { r.at("vehicles").size(); },
         "content/x.json: /vehicles: expected an array, found an object"},
        {R"({})", [](const ContentNode& r) { r.getString("name"); },
         "content/x.json: /: expected a member \"name\""},
        {R"({"n":7})", [](const ContentNode& r) { r.getIntIn("n", 0, 6); },
         "content/x.json: /n: expected an integer from 0 to 6, found 7"},
        {R"({"n":1.5})", [](const ContentNode& r) { r.getInt("n", 3); },
         "content/x.json: /n: expected an integer, found a number"},
        {"{\n  \"a\": 1,\n  oops\n}", [](const ContentNode&) {},
         "content/x.json: line 3, column 3: expected valid JSON"},
    };
    for (const Case& c : cases) {
        std::string err = errorOf(c.text, c.read);
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

TEST(ContentTest, OptionalMembersTakeTheirDefaultOnlyWhenAbsent) {
    auto f = ContentFile::fromText(R"({"a":2})", "x.json");
    EXPECT_EQ(f.root().getInt("a", 9), 2);
    EXPECT_EQ(f.root().getInt("b", 9), 9);
    EXPECT_THROW(ContentFile("/nonexistent/dir/file.json"), ContentError);
}

}  // namespace
}  // namespace br
