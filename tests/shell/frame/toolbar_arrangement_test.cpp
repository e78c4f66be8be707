/*
 * Checks how a toolbar arrangement is turned into bytes, turned back, and kept in a registry-like
 * store. The bytes hold only command ids, so decoding needs a catalogue to supply images and
 * drop-down flags. A helper builds such bytes by hand, which lets the tests compare the encoder
 * with an independent layout and feed the decoder damaged input.
 */
#include "shell/frame/toolbar_arrangement.h"

#include "tests/shell/toolbar_test_support.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

/// Three commands, one of them a drop-down button, with images 0 to 2.
const ToolbarButtons kCatalogue = {
    {0, 101, false, {}}, {-1, 0, false, {}}, {1, 102, true, {}}, {2, 103, false, {}}};

/// Bytes of the stored form with the given header fields and command ids.
QByteArray Stored(const char* magic, quint16 version, quint16 count, const QList<quint32>& ids)
{
    // The header is 8 bytes: four of magic, without the terminating zero, then two each for
    // version and count. Every id adds 4 more, so three entries make 20 bytes. The count is passed
    // separately so that it can disagree with the ids.
    QByteArray data(magic, 4);
    char bytes[4];
    qToLittleEndian(version, bytes);
    data.append(bytes, 2);
    qToLittleEndian(count, bytes);
    data.append(bytes, 2);
    for (const quint32 id : ids) {
        qToLittleEndian(id, bytes);
        data.append(bytes, 4);
    }
    return data;
}

TEST(ToolbarArrangement, StoredFormIsMagicVersionCountAndLittleEndianIds)
{
    const ToolbarButtons buttons = {kCatalogue[3], kSeparatorButton, kCatalogue[0]};
    EXPECT_EQ(EncodeToolbarArrangement(buttons), Stored("HLTB", 1, 3, {103, 0, 101}));
}

TEST(ToolbarArrangement, DecodedButtonsTakeImageAndDropDownFromTheCatalogue)
{
    // A separator may be repeated, while a command may appear only once, as the refused cases
    // below show.
    const ToolbarButtons arranged = {kCatalogue[2], kSeparatorButton, kSeparatorButton,
                                     kCatalogue[0]};
    const std::optional<ToolbarButtons> decoded =
        DecodeToolbarArrangement(EncodeToolbarArrangement(arranged), kCatalogue);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, arranged);
    EXPECT_TRUE((*decoded)[0].dropDown);
    EXPECT_EQ((*decoded)[0].image, 1);

    const std::optional<ToolbarButtons> empty =
        DecodeToolbarArrangement(Stored("HLTB", 1, 0, {}), kCatalogue);
    // A count of 0 is a valid arrangement with no buttons, which must stay distinct from the empty
    // optional for refused bytes.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(ToolbarArrangement, DamagedOrForeignBytesAreRefused)
{
    // The length must match the count exactly. One entry needs 12 bytes, so 11 and 16 are both
    // refused, and a count of 0xFFFF would need 262140 bytes of ids where only 4 follow.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"header cut", Stored("HLTB", 1, 1, {101}).left(6)},
        {"other magic", Stored("XLTB", 1, 1, {101})},
        {"other version", Stored("HLTB", 2, 1, {101})},
        {"count above the entries", Stored("HLTB", 1, 2, {101})},
        {"entry cut", Stored("HLTB", 1, 1, {101}).chopped(1)},
        {"bytes after the entries", Stored("HLTB", 1, 1, {101, 102})},
        {"unknown command", Stored("HLTB", 1, 2, {101, 999})},
        {"command twice", Stored("HLTB", 1, 3, {101, 0, 101})},
        {"huge count", Stored("HLTB", 1, 0xFFFF, {101})},
    };
    for (const auto& test : cases)
        EXPECT_FALSE(DecodeToolbarArrangement(test.data, kCatalogue)) << test.what;
}

TEST(ToolbarArrangement, RegistryRoundTripUnderTheMainToolBarKey)
{
    RegistryStore store(QDir(testenv::scratchDir("arrangement")).filePath("user.ini"));
    const RegistryPath key = MainToolBarKey();
    EXPECT_EQ(key.ToString(),
              QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821\\MainToolBar"));
    EXPECT_FALSE(ReadToolbarArrangement(store, key, ButtonOptionsValueName(), kCatalogue));

    const ToolbarButtons arranged = {kCatalogue[3], kCatalogue[0]};
    ASSERT_TRUE(WriteToolbarArrangement(store, key, ButtonOptionsValueName(), arranged));
    // The value name is spelled out here instead of taken from the function, so a change to the
    // stored name makes the test fail.
    EXPECT_EQ(store.ReadBinary(key, QStringLiteral("Button Options")),
              EncodeToolbarArrangement(arranged));
    EXPECT_EQ(ReadToolbarArrangement(store, key, ButtonOptionsValueName(), kCatalogue), arranged);

    // A value of another kind is as good as none.
    ASSERT_TRUE(store.WriteString(key, ButtonOptionsValueName(), QStringLiteral("101,102")));
    EXPECT_FALSE(ReadToolbarArrangement(store, key, ButtonOptionsValueName(), kCatalogue));
}

} // namespace
