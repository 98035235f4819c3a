// A failed comparison of Qt's strings shows the text compared, escaped, not its raw bytes.
#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(QtPrinters, ShowAStringAsEscapedText) {
    const struct {
        QString text;
        const char* printed;
    } cases[] = {
        {"s", R"("s")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"a\nb\tc\r", R"("a\nb\tc\r")"},
        {QString(QChar(1)) + QChar(0x7f), R"("\u0001\u007F")"},
        {QString::fromUtf8("°C é"), "\"°C é\""},
        {QString::fromUtf8("🔋"), "\"🔋\""},
        {QString(QChar(0x200b)), R"("\u200B")"},  // a zero-width space, which cannot be seen
        {QString(QChar(0xd800)) + "x", R"("\uD800x")"},  // a lone surrogate
        {QString(), R"("")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::PrintToString(c.text), c.printed);
    }
}

TEST(QtPrinters, EscapeEveryByteOutsideVisibleAscii) {
    EXPECT_EQ(testing::PrintToString(QByteArray("ok \"\\\n", 6)), R"("ok \"\\\n")");
    EXPECT_EQ(testing::PrintToString(QByteArray("\0\xff\xc3\xa9", 4)), R"("\x00\xFF\xC3\xA9")");
}

TEST(QtPrinters, ShowTheStringsOfAList) {
    EXPECT_EQ(testing::PrintToString(QStringList{"a", "b\n"}), R"({ "a", "b\n" })");
}

}  // namespace
