/*
 * Checks how JSON content is read and, above all, what its errors say. Text goes through
 * readContentText, which parses it strictly, hands the root node to a reader and then refuses
 * members the reader did not ask for. Failures arrive as ContentError, and the tests compare its
 * message, which names the file, the place and the expectation. Files on disk are tried separately
 * through ContentFile.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scenes/content.h"

#include "support/temp_dir.h"

namespace br {
namespace {

// Returns the error's message, or an empty string if the text was read without one. Only
// ContentError is caught, so any other exception escapes and fails the test.
std::string errorOf(std::string_view text, void (*read)(const ContentNode&)) {
    // Through readContentText, so unknown fields are refused as at start-up.
    try {
        readContentText(text, "content/x.json", [&](const ContentNode& root) {
            read(root);
            return 0;
        });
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
    // Places are given as paths with indices from zero, so the second vehicle's price is
    // /vehicles/1/price. Text that does not parse has no such path and gets a line and column
    // instead. The 1.5 case passes a default of 3, which must not hide a value of the wrong type.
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
        // Searches for a part of the message, so a case may list only its beginning.
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

// What the plain parser lets through: a NUL ends the text early, the last of two equal keys wins and a
// huge number throws a library exception that start-up did not catch.
TEST(ContentTest, StrictParsingRefusesWhatThePlainParserLetsThrough) {
    struct Case {
        // A view with an explicit length, because a plain C string would end at the NUL these
        // cases contain. In the first of them the 13 characters before it are valid JSON by
        // themselves, and the error points at column 14.
        std::string_view text;
        const char* message;
    };
    // One level more than the 64 allowed. The outermost array is level 1 and has no index in its
    // path, so the 64th, in which the limit is passed, is reached by 63 times "/0".
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    std::string deepMessage = "content/x.json: ";
    for (int i = 0; i < 63; ++i) deepMessage += "/0";
    deepMessage += ": expected at most 64 levels of nesting";
    const Case cases[] = {
        {R"({"playableLevels": 1e400})",
         "content/x.json: line 1, column 20: expected a number within the range of a double, found 1e400"},
        {R"({"n": -1e400})", "content/x.json: line 1, column 7: expected a number within the range"},
        {std::string_view("{\"links\":[1]}\0,2]}", 18),
         "content/x.json: line 1, column 14: expected no NUL byte"},
        {std::string_view("{\"a\":\"x\0\"}", 10), "content/x.json: line 1, column 8: expected no NUL byte"},
        {R"({"price":1,"price":2})", "content/x.json: /: expected each key once, found \"price\" twice"},
        {R"({"v":[{"p":1},{"q":{"p":1,"p":1}}]})", "content/x.json: /v/1/q: expected each key once"},
        {deep, deepMessage.c_str()},
        {"{\"a\":1} {\"b\":2}", "content/x.json: line 1, column 9: expected valid JSON"},
    };
    for (const Case& c : cases) {
        // The reader asks for nothing, so a text that got past the strict parser would be reported
        // for an unknown field instead. The expected messages show that the parser's checks come
        // first.
        std::string err = errorOf(c.text, [](const ContentNode&) {});
        EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    }
}

TEST(ContentTest, MembersTheParserDidNotReadAreUnknownFields) {
    auto readNothing = [](const ContentNode&) { return 0; };
    auto readPrice = [](const ContentNode& r) { return r.at("items").at(0).getInt("price"); };
    // Covers the ways a member counts as read: has() on a present member, even one whose value is
    // false, and raw() on a node, which accounts for everything inside it, such as "anything".
    // Asking for an absent member with a default is no error.
    auto readAll = [](const ContentNode& r) {
        int n = r.has("flag") ? 1 : 0;  // asked for, so present counts as read
        for (auto& [name, node] : r.at("markers").members()) n += node.raw().is_array() ? 1 : 0;
        return n + r.getInt("missing", 0);
    };
    struct Case {
        const char* text;
        std::function<int(const ContentNode&)> parse;
        const char* message;  // empty: reads cleanly
    };
    // A name close to one that was read gets a suggestion, as "prise" does for "price". Otherwise
    // the message lists the names read from that object, or says that there were none.
    const Case cases[] = {
        {R"({"items":[{"price":1,"prise":2}]})", readPrice,
         "content/x.json: /items/0/prise: unknown field; did you mean \"price\"?"},
        {R"({"items":[{"price":1}],"extra":{"a":1}})", readPrice,
         "content/x.json: /extra: unknown field; expected one of \"items\""},
        {R"({"a":1})", readNothing, "content/x.json: /a: unknown field; nothing is read from this object"},
        {R"({"flag":false,"markers":{"spawn":[0,0,0],"end":{"anything":[1]}}})", readAll, ""},
    };
    for (const Case& c : cases) {
        std::string err;
        try {
            readContentText(c.text, "content/x.json", c.parse);
        } catch (const ContentError& e) {
            err = e.what();
        }
        // A clean read is compared for equality, since searching for an empty string would succeed
        // on any error.
        if (*c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " got: " << err;
        else
            EXPECT_EQ(err, "") << c.text;
    }
}

TEST(ContentTest, FilesThatCannotBeReadSaySoAndWhy) {
    test::TempDir dir;
    struct Case {
        std::string path;
        const char* message;
    };
    // /dev/null can be opened and reads as empty, so it must be refused for its kind and not for
    // its content.
    const Case cases[] = {
        {dir.path(), ": cannot be read (it is a directory)"},
        {dir.file("missing.json"), "missing.json: cannot be read (No such file or directory)"},
        {"/dev/null", "/dev/null: cannot be read (it is not a regular file)"},
    };
    for (const Case& c : cases) {
        std::string err;
        try {
            // Constructing the file is the whole test: the error must come from here, before
            // anything is asked of it.
            ContentFile f(c.path);
        } catch (const ContentError& e) {
            err = e.what();
        }
        EXPECT_NE(err.find(c.message), std::string::npos) << c.path << " got: " << err;
    }
}

TEST(ContentTest, OptionalMembersTakeTheirDefaultOnlyWhenAbsent) {
    auto f = ContentFile::fromText(R"({"a":2})", "x.json");
    // The default of 9 loses to the 2 in the text and is used only for "b", which is absent.
    EXPECT_EQ(f.root().getInt("a", 9), 2);
    EXPECT_EQ(f.root().getInt("b", 9), 9);
    EXPECT_THROW(ContentFile("/nonexistent/dir/file.json"), ContentError);
}

}  // namespace
}  // namespace br
