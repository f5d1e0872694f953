// Map text: writing and reading records, the environment tail, and the upload check.
#include "maps/map_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace destruct::maptext {
namespace {

// Pins down the text form of a map: records of nine whole numbers split by slashes, each closed by
// a bar, then an optional tail after a percent sign with environment and gravity. Writing scales
// and rounds floats, and reading divides them back, so small losses are expected. The reader is
// lenient and keeps a record with a bad position or rotation, using zeros, whereas the upload
// check refuses the whole text and says where it went wrong.
TEST(MapText, WorkedExampleRecordsAndSlotString) {
    // Positions are scaled by 10 and rotations by 100: 10.5 becomes 105 and 0.7071068 becomes 71.
    // 0.25 gives 2.5, a tie that goes to the even 2.
    MapRecord block{3, 2, 0.25f, 10.5f, -4.0f, 0.0f, 0.7071068f, 0.0f, 0.7071068f};
    // Items are written with their number less the shift, so item 1 appears as -99 and cannot be
    // mistaken for a block type of 0 or more.
    MapRecord item{1 - kItemTypeShift, 0, 2.25f, 11.0f, 1.15f, 0, 0, 0, 1};
    EXPECT_EQ(recordText(block), "3/2/2/105/-40/0/71/0/71|");
    EXPECT_EQ(recordText(item), "-99/0/22/110/12/0/0/0/100|");
    // Gravity is scaled by -10, so the downward -9.81 is written as a positive 98.
    std::string slot = recordText(block) + recordText(item) + tailText(0, -9.81f);
    EXPECT_EQ(slot, "3/2/2/105/-40/0/71/0/71|-99/0/22/110/12/0/0/0/100|%0/98");
    EXPECT_EQ(slotRecords(slot), "3/2/2/105/-40/0/71/0/71|-99/0/22/110/12/0/0/0/100|");
    EXPECT_EQ(countRecords(slot), 2u);
    EXPECT_TRUE(checkMapText(slot, nullptr));
}

TEST(MapText, RoundingTiesGoToEven) {
    struct Case {
        float value, factor;
        int expected;
    };
    // The product has to be rounded to float before the tie is judged. 0.35f lies just under 0.35,
    // and its exact product with 10 is below 3.5; as a float it becomes 3.5 and goes to 4. The
    // same holds for 1.15, which becomes 11.5 and then 12.
    const Case cases[] = {{0.25f, 10, 2},    {0.35f, 10, 4},  {2.5f, 1, 2},         {3.5f, 1, 4},
                          {-2.5f, 1, -2},    {-3.5f, 1, -4},  {2.25f, 10, 22},      {1.15f, 10, 12},
                          {-9.81f, -10, 98}, {-0.04f, 10, 0}, {0.7071068f, 100, 71}};
    for (const Case& c : cases)
        EXPECT_EQ(scaleRound(c.value, c.factor), c.expected) << c.value << " x " << c.factor;
    ParsedRecord low = parseRecord("0/0/2/100/4/0/0/0/100");
    EXPECT_FLOAT_EQ(low.record.x, 0.2f);
    EXPECT_FLOAT_EQ(low.record.z, 0.4f);
}

TEST(MapText, OutOfRangeValuesStillWriteLoadableText) {
    // Too large values stop at the limits of a 32-bit int and NaN becomes 0. Converting such
    // floats directly would be undefined behaviour in C++.
    EXPECT_EQ(scaleRound(1e12f, 10), 2147483647);
    EXPECT_EQ(scaleRound(-1e12f, 10), -2147483647 - 1);
    EXPECT_EQ(scaleRound(std::nanf(""), 10), 0);
    MapRecord far{0, 0, 1e12f, 0, 0, 0, 0, 0, 1};
    // The clamped x is still a whole number that fits 32 bits, so the record passes the check.
    EXPECT_TRUE(checkMapText(recordText(far), nullptr));
}

TEST(MapText, WholeNumbersAsTheLoaderReadsThem) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Blanks are accepted around the number but not inside it or after the sign, and one sign at
    // most. Both 32-bit limits are accepted and the next number beyond each is refused.
    const Case cases[] = {{"12", true, 12},
                          {"-7", true, -7},
                          {"+5", true, 5},
                          {" 3 ", true, 3},
                          {"\t-40\r\n", true, -40},
                          {"2147483647", true, 2147483647},
                          {"-2147483648", true, -2147483647 - 1},
                          {"2147483648", false, 0},
                          {"-2147483649", false, 0},
                          {"99999999999999999999", false, 0},
                          {"", false, 0},
                          {" ", false, 0},
                          {"x", false, 0},
                          {"1a", false, 0},
                          {"1.5", false, 0},
                          {"--1", false, 0},
                          {"+-1", false, 0},
                          {"- 1", false, 0},
                          {"1 2", false, 0}};
    for (const Case& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(parseWhole(c.text, v), c.ok) << '"' << c.text << '"';
        // The value is compared only for accepted text; what v holds after a failure is left open.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(MapText, RecordFieldsFailAsTheLoaderTreatsThem) {
    ParsedRecord badType = parseRecord("x/0/0/0/0/0/0/0/100");
    EXPECT_FALSE(badType.buildable());
    EXPECT_TRUE(badType.matOk);

    ParsedRecord badX = parseRecord("5/0/1a/100/10/0/0/0/100");
    EXPECT_TRUE(badX.buildable());
    EXPECT_FALSE(badX.positionOk);
    EXPECT_EQ(badX.record.x, 0.0f);
    EXPECT_EQ(badX.record.y, 0.0f); // the components after the failing one stay 0 too
    EXPECT_EQ(badX.record.z, 0.0f);

    // Position fields are read in order up to the first bad one: x keeps 10 / 10 = 1, while z
    // stays 0 although its own field is fine.
    ParsedRecord badY = parseRecord("5/0/10/zz/10/0/0/0/100");
    EXPECT_FLOAT_EQ(badY.record.x, 1.0f);
    EXPECT_EQ(badY.record.z, 0.0f);

    // Rotation fields are read independently of each other, unlike the position: a bad qx stays 0
    // and qy is still 71 / 100 = 0.71.
    ParsedRecord badRot = parseRecord("5/0/10/100/10/q/71/0/71");
    EXPECT_TRUE(badRot.positionOk);
    EXPECT_FALSE(badRot.rotationOk);
    EXPECT_EQ(badRot.record.qx, 0.0f);
    EXPECT_FLOAT_EQ(badRot.record.qy, 0.71f);

    // Fewer than nine fields make a record unbuildable; the last text here has eight.
    for (const char* shortRecord : {"", "5", "5/0", "5/0/10/100/10/0/0/0"}) {
        ParsedRecord p = parseRecord(shortRecord);
        EXPECT_FALSE(p.buildable()) << shortRecord;
    }
    // Both numbers would look valid if cut to 32 bits: 4294967296 would turn into 0 and 4294967301
    // into type 5.
    EXPECT_FALSE(parseRecord("5/0/10/100/10/0/0/0/4294967296").rotationOk);
    EXPECT_FALSE(parseRecord("4294967301/0/10/100/10/0/0/0/100").buildable());
}

TEST(MapText, CursorYieldsEveryPieceBeforeTheLastBar) {
    struct Case {
        const char* text;
        std::size_t records;
    };
    // A piece counts only once a bar closes it, so a full record without one gives 0, and the two
    // final bars in the fourth text enclose an empty third piece.
    const Case cases[] = {{"", 0}, {"%0/98", 0}, {"1/0/0/0/0/0/0/0/100", 0}, {"a|b||", 3}, {"a|b|%0/98", 2}};
    for (const Case& c : cases) {
        RecordCursor cursor(c.text);
        std::string_view piece;
        std::size_t n = 0;
        while (cursor.next(piece))
            ++n;
        EXPECT_EQ(n, c.records) << c.text;
        EXPECT_EQ(countRecords(c.text), c.records) << c.text;
    }
}

TEST(MapText, EnvironmentTail) {
    EXPECT_EQ(tailText(4, -1.6f), "%4/16");
    auto moon = parseTail("1/0/0/0/0/0/0/0/100|%4/16");
    ASSERT_TRUE(moon);
    EXPECT_EQ(moon->environment, 4);
    EXPECT_EQ(moon->gravity, 16);
    auto plain = parseTail("%2/98");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->environment, 2);
    EXPECT_EQ(plain->gravity, 98);
    // Both numbers must be present and whole; a blank gravity fails just like a missing one.
    for (const char* bad : {"", "a|", "%", "%4", "%x/98", "%4/y", "%4/ "})
        EXPECT_FALSE(parseTail(bad)) << bad;
    // Without a percent sign the whole text counts as records.
    EXPECT_EQ(slotRecords("a|b|"), "a|b|");
}

TEST(MapText, UploadCheckNamesTheFirstBadRecord) {
    const std::string good = "5/0/10/100/10/0/0/0/100|-94/1/0/110/0/0/71/0/71|";
    EXPECT_TRUE(checkMapText(good, nullptr));
    EXPECT_TRUE(checkMapText(good + "%4/16", nullptr));
    // A text without records is valid, whether it is empty or holds only a tail.
    EXPECT_TRUE(checkMapText("", nullptr));
    EXPECT_TRUE(checkMapText("%0/98", nullptr));

    struct Case {
        std::string text;
        std::string mentions;
    };
    // Records are numbered from 0, so a bad one after the two good ones is record 2. Exactly nine
    // fields are required, which is why both eight and ten fail. Text after the last bar must be a
    // complete tail, so a record lacking its closing bar is reported there.
    const Case cases[] = {
        {good + "x/0/0/0/0/0/0/0/100|5/0/20/100/20/0/0/0/100|", "record 2"},
        {"5/0/1a/100/10/0/0/0/100|", "x field \"1a\""},
        {"5/0/10/100/10/0/0/0|", "8 fields"},
        {"5/0/10/100/10/0/0/0/100/1|", "10 fields"},
        {"-101/0/10/100/10/0/0/0/100|", "type -101"},
        {"5/0/10/100/10/0/0/0/2147483648|", "qw field"},
        {good + "5/0/10/100/10/0/0/0/100", "after the last record"},
        {good + "%4", "after the last record"},
        {good + "%4/16/2", "after the last record"},
        {"garbage", "after the last record"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(checkMapText(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
    }
    EXPECT_FALSE(checkMapText("x|", nullptr)); // no error sink is fine
}

} // namespace
} // namespace destruct::maptext
