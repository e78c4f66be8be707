/*
 * Checks how CHLMAppCfg loads, defaults, stores and reports its settings, working on a real
 * settings file in a scratch folder. The usual pattern is to open a configuration, change it,
 * close it and open the file again; closing stores too, so several tests never call StoreSelf. A
 * second store on the same file shows what was really written, and a recording message service
 * catches the messages the configuration raises. Column sets with a simple tagged blob make the
 * column handling visible. The last two tests cover the byte layouts of the font and window
 * placement records without a file.
 */
#include "core/config/app_config.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "tests/core/test_locales.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <variant>

namespace {

const QString kProgramKey = QStringLiteral("Quillbrook\\HourloomKQ");

/// A column set whose blob is "COLS" followed by its content, refusing any other blob, so the
/// configuration's handling of missing, damaged and oversized column blobs shows.
class TaggedColumnSet final : public CColSet {
public:
    // With the tag in front this is stored as "COLSdefault", the blob the tests look for wherever
    // defaults were written.
    void SetDefaults() override { content = "default"; }
    std::optional<QByteArray> Serialize() const override
    {
        // Lets a test make one column set fail while the rest of the configuration can still be
        // stored.
        if (failSerialize) {
            return std::nullopt;
        }
        return QByteArray("COLS") + content;
    }
    bool Deserialize(const QByteArray& blob) override
    {
        // A blob shorter than the tag, such as "COL", is refused as well. The content stays as it
        // was, so a refused blob cannot pass for a loaded one.
        if (!blob.startsWith("COLS")) {
            return false;
        }
        content = blob.mid(4);
        return true;
    }
    bool RepairColumns() override
    {
        // Counted so that a test can tell which of the two sets the configuration asks for a
        // repair after loading.
        ++repairs;
        return true;
    }

    // Differs from "default", so a set that nobody filled can be told from one that was given its
    // defaults.
    QByteArray content = "unset";
    bool failSerialize = false;
    int repairs = 0;
};

RegistryValue Number(int value)
{
    // Settings are stored as unsigned 32-bit numbers, so -1 is kept as 4294967295; expected values
    // have to go through the same cast to compare equal.
    return RegistryValue(static_cast<quint32>(value));
}

/// The stored default of each setting, by index.
QList<RegistryValue> DefaultEntries()
{
    // The position in this list is the index of the setting, so an entry added or dropped in the
    // middle shifts all that follow. Tests rely on some positions by number: 33 is the last
    // odometer (-1) and 55 the expense sort column (17).
    const int numbers[] = {1,  1, 1, 0,  1, 0,  0,  1,  1, 1, // 0-9
                           1,  0, 1, 1,  1, 1,  0,  1,  1, 1, // 10-19
                           1,  1, 1, 0,  1, 1,  1,  0,  0, 0, // 20-29
                           0,  0, 0, -1, 0, 40, -1, -1, 0, 0, // 30-39
                           30, 1, 0, 0,  1, 0,  0,  0,  1, 0, // 40-49
                           0,  0, 1, 0,  0, 17, 0,  0,  1, 1, // 50-59 (51 is the user name)
                           0};                                // 60
    QList<RegistryValue> entries;
    for (const int number : numbers) {
        entries.append(Number(number));
    }
    // The list above can only hold ints, so the one text setting is put over its zero afterwards.
    entries[51] = RegistryValue(QStringLiteral("quillbrook.username.unset"));
    return entries;
}

QString Entry(int index)
{
    // The index is padded with zeros to four decimal digits: 7 gives "VirtualCfgObj0007" and 51
    // gives "VirtualCfgObj0051".
    return QStringLiteral("VirtualCfgObj%1").arg(index, 4, 10, QLatin1Char('0'));
}

// Gives each test a settings file path, ways to open a configuration on it, and the observers for
// file and messages. Configurations are locals of the test body, so they are destroyed, and do
// their closing store, while the message service and the locale set up here still exist.
class AppConfigTest : public ::testing::Test {
protected:
    AppConfigTest()
        : m_file(QDir(testenv::scratchDir("config")).filePath("user.ini"))
    {
    }

    std::unique_ptr<CHLMAppCfg>
    Open(const QString& file,
         CHLMAppCfg::FirstRunStore firstRun = CHLMAppCfg::FirstRunStore::AtOnce)
    {
        // The configuration takes ownership of both column sets. Tests reach them again through
        // Columns and TreeColumns, so those references must not be used after the configuration is
        // closed.
        return std::make_unique<CHLMAppCfg>(RegistryProfile(RegistryStore(file), kProgramKey),
                                            KeyPath(), std::make_unique<TaggedColumnSet>(),
                                            std::make_unique<TaggedColumnSet>(), firstRun);
    }
    std::unique_ptr<CHLMAppCfg> Open() { return Open(m_file); }

    static QString KeyPath()
    {
        // The same path is quoted in the error messages, which is why the tests insert it into
        // their expected texts.
        return GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456);
    }
    // The key with the column blobs, the font, the window placement and the named sections; the
    // numbered settings are under ItemsKey instead.
    static RegistryPath ConfigKey() { return RegistryPath::Parse(KeyPath()); }
    static RegistryPath ItemsKey()
    {
        return RegistryPath::Parse(QStringLiteral("Software\\Quillbrook\\HourloomKQ\\CoreRuntime"));
    }
    static TaggedColumnSet& Columns(CHLMAppCfg& config)
    {
        // Works only for configurations made by Open, which passes in tagged sets; with another
        // set type the cast to a reference throws std::bad_cast.
        return dynamic_cast<TaggedColumnSet&>(*config.GetColSet());
    }
    static TaggedColumnSet& TreeColumns(CHLMAppCfg& config)
    {
        return dynamic_cast<TaggedColumnSet&>(*config.GetTreeColSet());
    }

    QStringList MessageTexts() const
    {
        // Mostly printed when a test that expects no messages gets one, so that the failure shows
        // what was said.
        QStringList texts;
        for (const MessageRequest& request : m_messages.Requests()) {
            texts.append(request.text);
        }
        return texts;
    }

    // Has to stay declared before m_peer: members are initialized in the order of their
    // declaration, and m_peer is built from this path.
    QString m_file;
    RegistryStore m_peer{m_file}; // a second reader of the same file
    // The clock and unit settings take their defaults from the locale, so the table in
    // DefaultEntries needs a known one. A test for another locale puts its own on top.
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    RecordingMessageService m_messages;
};

// Opening on a file without a configuration must write all defaults at once. The peer reads them
// while the configuration is still open, so they cannot come from the store at closing.
TEST_F(AppConfigTest, FirstRunStoresTheWholeDefaultConfiguration)
{
    auto config = Open();
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();

    const QList<RegistryValue> defaults = DefaultEntries();
    for (int index = 0; index < CHLMAppCfg::kItemCount; ++index) {
        EXPECT_EQ(m_peer.ReadValue(ItemsKey(), Entry(index)), defaults[index]) << index;
    }
    // The default table ends at index 60, so this is the first entry that must not exist.
    EXPECT_FALSE(m_peer.ValueExists(ItemsKey(), Entry(61)));
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "RuntimeColumnInfo"), QByteArray("COLSdefault"));
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "RuntimeTreeNodeInfo"), QByteArray("COLSdefault"));
    // The record of an unknown placement is 44 zero bytes; it is stored all the same, and the
    // check of IsKnown below shows the matching state in memory.
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "MainWindowState"), QByteArray(44, '\0'));
    const auto font = m_peer.ReadBinary(ConfigKey(), "AppFontBinSpec");
    ASSERT_TRUE(font);
    ASSERT_EQ(font->size(), 60);
    // The face name starts at byte 28 of the 60-byte font record. Seven bytes are compared, the
    // six letters and the zero that ends them.
    EXPECT_EQ(font->mid(28, 7), QByteArray("Tahoma\0", 7));

    EXPECT_EQ(config->m_font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(config->m_font.pointSizeF(), 8.5);
    EXPECT_FALSE(config->m_wndPlacement.IsKnown());
    EXPECT_EQ(config->m_nExpSortColumn, 17);
    EXPECT_EQ(config->m_strUserName, QStringLiteral("quillbrook.username.unset"));
}

// With a held first run the defaults are usable in memory, but the file must not change until
// StoreHeldFirstRun. The test goes through a discarded run, a stored one, and a later start that
// finds the stored configuration.
TEST_F(AppConfigTest, AHeldFirstRunWritesNothingUntilToldAndADiscardedOneNothingAtAll)
{
    // Another program's entry is all the file holds.
    ASSERT_TRUE(m_peer.WriteString(RegistryPath::Parse(u"Software\\Other"), "Kept", "yes"));
    // Whole file contents are compared instead of single values, so that a stray key or a
    // rewritten line would show too.
    const QByteArray before = testenv::fileBytes(m_file);
    {
        auto config = Open(m_file, CHLMAppCfg::FirstRunStore::Held);
        EXPECT_EQ(config->m_nExpSortColumn, 17);
        EXPECT_EQ(testenv::fileBytes(m_file), before);
        config->m_nExpSortColumn = 3;
        // After discarding, both the explicit store below and the closing at the end of the block
        // must leave the file alone. The store still returns true, because having nothing to write
        // is no failure.
        config->DiscardChanges();
        EXPECT_TRUE(config->StoreHeldFirstRun()) << "nothing to write";
    }
    EXPECT_EQ(testenv::fileBytes(m_file), before);

    // The discarded run left no configuration behind, so this is a first run again: the sort
    // column is back at 17, not at the 3 set above.
    auto config = Open(m_file, CHLMAppCfg::FirstRunStore::Held);
    EXPECT_EQ(config->m_nExpSortColumn, 17);
    EXPECT_TRUE(config->StoreHeldFirstRun());
    const QList<RegistryValue> defaults = DefaultEntries();
    for (int index = 0; index < CHLMAppCfg::kItemCount; ++index) {
        EXPECT_EQ(m_peer.ReadValue(ItemsKey(), Entry(index)), defaults[index]) << index;
    }
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "RuntimeColumnInfo"), QByteArray("COLSdefault"));
    EXPECT_EQ(m_peer.ReadString(RegistryPath::Parse(u"Software\\Other"), "Kept"),
              QStringLiteral("yes"));

    // A stored configuration is read as ever, and a discarded one leaves it as it is.
    config->m_nExpSortColumn = 5;
    // Closing stores the 5 without any explicit call, even though this configuration was opened as
    // held; its first run has been stored by now.
    config.reset();
    const QByteArray stored = testenv::fileBytes(m_file);
    config = Open(m_file, CHLMAppCfg::FirstRunStore::Held);
    EXPECT_EQ(config->m_nExpSortColumn, 5);
    config->m_nExpSortColumn = 9;
    // Discarding also covers changes to a configuration that was read from the file, so the 9 must
    // not reach it when the object is closed.
    config->DiscardChanges();
    config.reset();
    EXPECT_EQ(testenv::fileBytes(m_file), stored);
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// Writes a value other than the default into each numbered setting, stores, and checks both the
// reopened configuration and the raw entries. A setting bound to the wrong index or type shows up
// here.
TEST_F(AppConfigTest, EverySettingRoundTripsThroughTheFile)
{
    // Gives a number that differs for each index, so two swapped settings are noticed: index 55
    // gets 155. Bool settings ignore this and take the opposite of their default. The text at 51
    // has letters outside ASCII to test the encoding of the file.
    const auto changed = [](int index) -> RegistryValue {
        if (index == 51) {
            return QStringLiteral("Zoë Ångström");
        }
        return Number(index + 100);
    };
    {
        auto config = Open();
        for (int index = 0; index < CHLMAppCfg::kItemCount; ++index) {
            CVirtualCfgObj& item = config->Item(index);
            // An item is asked for its type by casting: bool first, then int, and what remains
            // must be text, or the reference cast throws.
            if (auto* flag = dynamic_cast<CCfgObj<bool>*>(&item)) {
                *flag->GetPtr() = !flag->Default();
            } else if (auto* number = dynamic_cast<CCfgObj<int>*>(&item)) {
                *number->GetPtr() = index + 100;
            } else {
                *dynamic_cast<CCfgObj<QString>&>(item).GetPtr() = std::get<QString>(changed(index));
            }
        }
        ASSERT_TRUE(config->StoreSelf());
    }
    const QList<RegistryValue> defaults = DefaultEntries();
    auto reread = Open();
    for (int index = 0; index < CHLMAppCfg::kItemCount; ++index) {
        const auto stored = m_peer.ReadValue(ItemsKey(), Entry(index));
        CVirtualCfgObj& item = reread->Item(index);
        if (auto* flag = dynamic_cast<CCfgObj<bool>*>(&item)) {
            EXPECT_EQ(*flag->GetPtr(), !flag->Default()) << index;
            // A bool is stored as the number 0 or 1, so a default of true has to be found as 0
            // after the change.
            EXPECT_EQ(stored, Number(flag->Default() ? 0 : 1)) << index;
        } else if (auto* number = dynamic_cast<CCfgObj<int>*>(&item)) {
            EXPECT_EQ(*number->GetPtr(), index + 100) << index;
            EXPECT_EQ(stored, changed(index)) << index;
        } else {
            EXPECT_EQ(*dynamic_cast<CCfgObj<QString>&>(item).GetPtr(),
                      std::get<QString>(changed(index)));
            EXPECT_EQ(stored, changed(index));
        }
        // Makes sure that the test proves something: if a changed value equalled its default, an
        // entry that was never rewritten would pass the checks above.
        EXPECT_NE(stored, defaults[index]) << index;
    }
    EXPECT_EQ(reread->m_strUserName, QStringLiteral("Zoë Ångström"));
    EXPECT_FALSE(reread->m_bStartInTimeMode);
    EXPECT_EQ(reread->m_nExpSortColumn, 155);
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// One unreadable line must not cost the settings before or after it, must not raise a message, and
// must not keep the configuration from being stored again.
TEST_F(AppConfigTest, AStrayLineInTheFileIsPassedOverAndEverySettingAroundItStays)
{
    {
        auto config = Open();
        config->m_nExpSortColumn = 12;
        config->m_bStartInTimeMode = false;
        ASSERT_TRUE(config->StoreSelf());
    }
    // A line without "=" in the middle of the items' section, as a cut write leaves one.
    QFile file(m_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // The section is found by the end of its header in lower case, the spelling the file uses for
    // key names.
    const auto section = std::find_if(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.startsWith('[') && line.endsWith(".coreruntime]");
    });
    ASSERT_NE(section, lines.end()) << lines.join('\n').toStdString();
    // Goes behind the header and two entries, so settings stand on both sides of the stray line.
    lines.insert(section + 3, "virtualcfgobj00");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    auto reread = Open();
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
    EXPECT_EQ(reread->m_nExpSortColumn, 12);
    EXPECT_FALSE(reread->m_bStartInTimeMode);
    // Storing again over the damaged section has to succeed as well, not only reading it.
    EXPECT_TRUE(reread->StoreSelf());
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// The handheld variant has fewer settings and numbers them without gaps, so from 46 on an index
// means another setting than on the desktop. The test checks the numbering, the defaults, and that
// the settings left out never reach the file.
TEST_F(AppConfigTest, TheHandheldKeepsItsFiftyOneSettingsInOrderAndNoPlacement)
{
    // Comes before any Open, because the variant has to be in force when a configuration builds
    // its list of items.
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    // The desktop's settings the handheld keeps, in the handheld's numbering.
    QList<int> kept;
    // Indexes 0 to 45 are the same in both variants. With the five added below that makes 51, and
    // kept[48] is 55: the expense sort column is entry 48 here.
    for (int index = 0; index <= 45; ++index)
        kept << index;
    kept << 52 << 54 << 55 << 57 << 58;
    {
        auto config = Open();
        ASSERT_EQ(config->ItemCount(), 51);
        const QList<RegistryValue> defaults = DefaultEntries();
        for (int index = 0; index < 51; ++index)
            EXPECT_EQ(m_peer.ReadValue(ItemsKey(), Entry(index)), defaults[kept[index]]) << index;
        // On the desktop this entry is the user name; the handheld's last index is 50.
        EXPECT_FALSE(m_peer.ValueExists(ItemsKey(), Entry(51)));
        EXPECT_FALSE(m_peer.ValueExists(ConfigKey(), QStringLiteral("MainWindowState")));
        // Compares addresses, not values, to prove that the item works on this very field; two
        // bools with equal values could not hide a wrong binding.
        EXPECT_EQ(dynamic_cast<CCfgObj<bool>&>(config->Item(46)).GetPtr(),
                  &config->m_bStopPreviousTimer);
        EXPECT_EQ(dynamic_cast<CCfgObj<bool>&>(config->Item(50)).GetPtr(),
                  &config->m_bRefreshAfterSync);
        config->m_nExpSortColumn = 3;
        config->m_bRefreshAfterSync = false;
        // Settings the handheld does without keep their defaults and are never stored.
        config->m_bMinimizeToTray = false;
        // Known in memory only: the handheld must neither write this placement at closing nor find
        // it when it opens the file again.
        config->m_wndPlacement = WindowPlacement::FromGeometry(QRect(1, 2, 240, 320), false, false);
    }
    // The block above ended without a StoreSelf, so these values were written by closing the
    // configuration.
    EXPECT_EQ(m_peer.ReadValue(ItemsKey(), Entry(48)), Number(3));
    EXPECT_EQ(m_peer.ReadValue(ItemsKey(), Entry(50)), Number(0));
    EXPECT_FALSE(m_peer.ValueExists(ItemsKey(), Entry(51)));
    EXPECT_FALSE(m_peer.ValueExists(ConfigKey(), QStringLiteral("MainWindowState")));
    auto reread = Open();
    EXPECT_EQ(reread->m_nExpSortColumn, 3);
    EXPECT_FALSE(reread->m_bRefreshAfterSync);
    EXPECT_TRUE(reread->m_bMinimizeToTray);
    EXPECT_FALSE(reread->m_wndPlacement.IsKnown());
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// Takes the font, the window placement and both column sets through the file, with values that are
// easy to lose: a non-ASCII family name, a negative left edge and the maximized state.
TEST_F(AppConfigTest, BinarySettingsRoundTripThroughTheFile)
{
    // Kept outside the block so that the spec can still be compared after the configuration that
    // made it is gone.
    LogFontSpec storedFont;
    {
        auto config = Open();
        QFont font(QStringLiteral("Noto Sans Ünïcode"));
        font.setPixelSize(14);
        font.setBold(true);
        font.setItalic(true);
        config->m_font = font;
        config->m_wndPlacement =
            WindowPlacement::FromGeometry(QRect(-20, 30, 800, 600), true, false);
        Columns(*config).content = "list";
        TreeColumns(*config).content = "tree";
        ASSERT_TRUE(config->StoreSelf());
        storedFont = config->FontSpec();
    }
    auto reread = Open();
    EXPECT_EQ(reread->FontSpec(), storedFont);
    EXPECT_EQ(reread->m_font.family(), QStringLiteral("Noto Sans Ünïcode"));
    EXPECT_EQ(reread->m_font.pixelSize(), 14);
    EXPECT_EQ(reread->m_font.weight(), QFont::Bold);
    EXPECT_TRUE(reread->m_font.italic());
    EXPECT_TRUE(reread->m_wndPlacement.IsKnown());
    EXPECT_TRUE(reread->m_wndPlacement.IsMaximized());
    EXPECT_EQ(reread->m_wndPlacement.NormalGeometry(), QRect(-20, 30, 800, 600));
    EXPECT_EQ(Columns(*reread).content, QByteArray("list"));
    EXPECT_EQ(TreeColumns(*reread).content, QByteArray("tree"));
    // Loading a stored list column set is followed by one repair, while the tree's set is taken as
    // it was read.
    EXPECT_EQ(Columns(*reread).repairs, 1);
    EXPECT_EQ(TreeColumns(*reread).repairs, 0);

    // Storing what was read writes the same bytes again.
    const auto fontBytes = m_peer.ReadBinary(ConfigKey(), "AppFontBinSpec");
    // If reading and storing changed the font a little each time, it would drift with every start;
    // equal bytes rule that out.
    ASSERT_TRUE(reread->StoreSelf());
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "AppFontBinSpec"), fontBytes);
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// A stored value that does not suit its setting is replaced by that setting's default, which
// differs by index, so the cases use settings with either default.
TEST_F(AppConfigTest, StoredSettingsOutsideTheirRangeReadAsDefaults)
{
    // Creates the file with all defaults and closes it. The entries below are overwritten only
    // while no configuration is open, since closing one would store its own values over them.
    Open().reset();
    // Index 5 defaults to false, 1 and 4 to true. So 7 at index 5 reads as false and -1 at index 1
    // as true, while a proper 1 or 0 is taken over the default. The text "0" at index 4 is not
    // converted and gives true.
    const struct {
        int index;
        RegistryValue stored;
        bool expected;
    } cases[] = {
        {5, Number(7), false}, // neither 0 nor 1: the default
        {1, Number(-1), true}, {5, Number(1), true},
        {1, Number(0), false}, {4, QStringLiteral("0"), true}, // a text where a number belongs
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_peer.WriteValue(ItemsKey(), Entry(c.index), c.stored));
        auto config = Open();
        EXPECT_EQ(*dynamic_cast<CCfgObj<bool>&>(config->Item(c.index)).GetPtr(), c.expected)
            << c.index;
    }
    // The same for a number setting: the text "12" is not parsed, so the odometer is at its
    // default of -1.
    ASSERT_TRUE(m_peer.WriteValue(ItemsKey(), Entry(33), QStringLiteral("12")));
    EXPECT_EQ(Open()->m_nLastOdometer, -1);
}

// A record one byte short, 59 instead of 60 or 43 instead of 44, is dropped as a whole and without
// a message, unlike a damaged column blob.
TEST_F(AppConfigTest, WrongLengthFontAndPlacementGiveSilentDefaults)
{
    {
        auto config = Open();
        // Other values are stored first, so getting the defaults back later shows that the short
        // records were rejected and that nothing of the earlier font or placement was kept.
        config->m_font = QFont(QStringLiteral("Courier"), 20);
        config->m_wndPlacement = WindowPlacement::FromGeometry(QRect(1, 2, 300, 400), false, false);
    }
    ASSERT_TRUE(m_peer.WriteBinary(ConfigKey(), "AppFontBinSpec", QByteArray(59, 'x')));
    ASSERT_TRUE(m_peer.WriteBinary(ConfigKey(), "MainWindowState", QByteArray(43, 'x')));
    auto config = Open();
    EXPECT_EQ(config->m_font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(config->m_font.pointSizeF(), 8.5);
    EXPECT_EQ(config->m_wndPlacement, WindowPlacement{});
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// A column blob that is absent or empty gives one message, a blob the set refuses gives another,
// and the list and the tree have their own texts. In each case the defaults are used and written
// back.
TEST_F(AppConfigTest, MissingOrDamagedColumnBlobsGiveDefaultsAndTheirMessage)
{
    Open().reset();
    const QString problem = GetResString(ids::IDS_SETTINGS_PROBLEM);
    const struct {
        const char* value;
        std::optional<QByteArray> stored; // nothing: the value is deleted
        int message;
    } cases[] = {
        {"RuntimeColumnInfo", std::nullopt, ids::IDS_HOURLOOM_COLUMN_CONFIGURATION_DID_NOT_25788},
        {"RuntimeColumnInfo", QByteArray("damaged"),
         ids::IDS_HOURLOOM_COLUMN_CONFIGURATION_DID_NOT_25790},
        {"RuntimeColumnInfo", QByteArray(), ids::IDS_HOURLOOM_COLUMN_CONFIGURATION_DID_NOT_25788},
        {"RuntimeTreeNodeInfo", std::nullopt, ids::IDS_HOURLOOM_TREE_NODE_CONFIGURATION_DID_25971},
        {"RuntimeTreeNodeInfo", QByteArray("COL"),
         ids::IDS_HOURLOOM_TREE_NODE_CONFIGURATION_DID_25972},
    };
    for (const auto& c : cases) {
        // A new recorder for each case starts its count at zero, so the exact counts below hold
        // for this case alone.
        RecordingMessageService messages;
        if (c.stored) {
            ASSERT_TRUE(m_peer.WriteBinary(ConfigKey(), c.value, *c.stored));
        } else {
            // The delete must succeed, so the value has to be there; the first Open or the closing
            // of the case before has written it.
            ASSERT_TRUE(m_peer.DeleteValue(ConfigKey(), c.value));
        }
        {
            auto config = Open();
            // Exactly one message: the other column set is intact and must stay quiet.
            ASSERT_EQ(messages.Requests().size(), 1) << c.value;
            EXPECT_EQ(messages.Requests()[0].text, GetResString(c.message));
            EXPECT_EQ(messages.Requests()[0].caption, problem);
            // Only the icon bits are compared, since the type can carry button flags as well.
            EXPECT_EQ(messages.Requests()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_EQ(Columns(*config).content, QByteArray("default"));
            EXPECT_EQ(TreeColumns(*config).content, QByteArray("default"));
        }
        // Closing wrote the defaults back: the next start is quiet.
        EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), c.value), QByteArray("COLSdefault"));
        // Opens and closes once more; the count stays at one because the value now holds a valid
        // default blob.
        Open().reset();
        EXPECT_EQ(messages.Requests().size(), 1) << c.value;
    }
}

// Uses the configuration's own column sets instead of the tagged ones, so the real blobs go
// through the file. That is why it has its own way to open and cannot use Columns or TreeColumns.
TEST_F(AppConfigTest, TheRecordListAndTreeColumnSetsSurviveARestart)
{
    const auto open = [this] {
        return std::make_unique<CHLMAppCfg>(RegistryProfile(RegistryStore(m_file), kProgramKey),
                                            KeyPath());
    };
    {
        auto config = open();
        // The tree has a column set type of its own; the check stops the test before the calls
        // below if another one was created.
        ASSERT_NE(dynamic_cast<CTreeColSet*>(config->GetTreeColSet()), nullptr);
        EXPECT_EQ(config->GetTreeColSet()->TimeOrder(), (QList<int>{4, 5, 9, 10}));
        config->GetColSet()->UpdateTimeColumnAtPosition("Wide date", 140, 1, 1);
        config->GetColSet()->UpdateExpenseColumnAtPosition("Amount", 60, 2, 0);
        // Moves the column at position 1 behind its right neighbour, or the first behind the
        // second, as the expected order shows: {4, 5, 9, 10} becomes {5, 4, 9, 10}.
        config->GetTreeColSet()->MoveTimeColumnRight(1);
    }
    auto reread = open();
    // Nothing was stored explicitly above, so these columns come from the store at closing.
    EXPECT_EQ(reread->GetColSet()->GetColumn(0), (CColInfo{"Wide date", true, 140, 1, 8}));
    EXPECT_EQ(reread->GetColSet()->GetColumn(18), (CColInfo{"Amount", false, 60, 0, 9}));
    EXPECT_EQ(reread->GetColSet()->ExpenseOrder().size(), 16);
    EXPECT_EQ(reread->GetTreeColSet()->TimeOrder(), (QList<int>{5, 4, 9, 10}));
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// StoreSelf returns false when one value fails, but goes on with the others. The first half uses a
// value that is too long, the second a set that cannot be serialized.
TEST_F(AppConfigTest, AFailedValueIsReportedAndTheOthersAreStillStored)
{
    auto config = Open();
    // The tag adds four bytes to these 5000, which gives the 5004 in the message and exceeds the
    // limit of 4096.
    Columns(*config).content = QByteArray(5000, 'c');
    config->m_nLastOdometer = 4711;
    config->m_wndPlacement = WindowPlacement::FromGeometry(QRect(5, 5, 100, 100), false, false);
    EXPECT_FALSE(config->StoreSelf());
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("CHLMAppCfg::ValidateRegistryKey: internal error: cannot store a "
                             "registry key:\n\n\"%1\\RuntimeColumnInfo\".\n\nMaximum key length "
                             "of 4096 exceeded [5004].")
                  .arg(KeyPath()));
    // The refused blob leaves the earlier one in place, neither cut nor deleted, while the
    // odometer and the placement are written.
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "RuntimeColumnInfo"), QByteArray("COLSdefault"));
    EXPECT_EQ(m_peer.ReadValue(ItemsKey(), Entry(33)), Number(4711));
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "MainWindowState"), config->m_wndPlacement.ToBytes());

    TreeColumns(*config).failSerialize = true;
    // Short enough again, so the only failure left is the tree's set, and the list's blob must
    // arrive although StoreSelf returns false.
    Columns(*config).content = "ok";
    EXPECT_FALSE(config->StoreSelf());
    EXPECT_EQ(m_messages.Requests().last().text,
              GetResString(ids::IDS_CHLMAPPCFG_STORESELF_INTERNAL_ERROR_FAILED_25970));
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "RuntimeColumnInfo"), QByteArray("COLSok"));
    // Closing stores once more; the flag is taken back so that this store is not disturbed by it.
    TreeColumns(*config).failSerialize = false;
}

// With a path that can never be written, the configuration still opens on its defaults and reports
// each failed operation once.
TEST_F(AppConfigTest, AnUnwritableFileIsReported)
{
    // A file below a plain file can be neither created nor written, whoever runs the test.
    const QString blocker = QDir(testenv::scratchDir("config-blocked")).filePath("blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The parent of this path is a file, not a folder, so it fails even for a user whom file
    // permissions do not stop.
    auto config = Open(blocker + QStringLiteral("/user.ini"));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Hourloom was unable to access device registry key:\n\n\"%1\"\n\nto "
                             "configure itself - your device registry might be corrupted - using "
                             "default HLM configuration: error code: [5].")
                  .arg(KeyPath()));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_OPTIONS_ERROR));
    // The failure to reach the file does not leave the object half filled: columns and font have
    // their defaults.
    EXPECT_EQ(Columns(*config).content, QByteArray("default"));
    EXPECT_EQ(config->m_font.family(), QStringLiteral("Tahoma"));

    EXPECT_FALSE(config->StoreSelf());
    ASSERT_EQ(m_messages.Requests().size(), 2); // the first failure only, not one per value
    EXPECT_EQ(m_messages.Requests()[1].text,
              QStringLiteral("Hourloom was unable to store device registry key:\n\n\"%1\\"
                             "RuntimeColumnInfo\".\n\nYour device registry might be corrupted. "
                             "Error code: [5].")
                  .arg(KeyPath()));
    EXPECT_FALSE(config->StoreTemplateData("RecTemplatesTime", "Visit", QByteArray("blob")));
    EXPECT_EQ(m_messages.Requests().size(), 3);
    // Closed by hand because closing tries to store as well; only afterwards does the size show
    // that the blocker was not written to.
    config.reset();
    EXPECT_EQ(QFile(blocker).size(), 0);
}

// When the write itself fails, the message must name the file and the system's reason, and the
// file must keep its earlier content byte for byte.
TEST_F(AppConfigTest, ASaveTheFileRefusesIsOneMessageWithTheFileAndTheSystemsReason)
{
    auto config = Open();
    ASSERT_TRUE(config->StoreTemplateData("RecTemplatesTime", "Visit", QByteArray("blob")));
    const QByteArray before = testenv::fileBytes(m_file);
    const QString said = QStringLiteral("\n\nHourloom could not save its settings:\n\n%1: %2\n\n"
                                        "The settings file is left as it was; the changes of "
                                        "this save are not in it.")
                             .arg(m_file, qt_error_string(ENOSPC));
    // The function is asked at each step of a save and returns an error number to fail it, or 0 to
    // let it pass. Only the write fails here, and this stays in force until the fault is cleared
    // below.
    SetFileStepFault([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
    // Gives the save a change to write.
    config->m_nLastOdometer = 4711;
    EXPECT_FALSE(config->StoreSelf());
    ASSERT_EQ(m_messages.Requests().size(), 1);
    // The quoted path ends in a backslash with no value name after it, because the save as a whole
    // was refused and not one value.
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Hourloom was unable to store device registry key:\n\n\"%1\\\".\n\n"
                             "Your device registry might be corrupted. Error code: [5].")
                      .arg(KeyPath()) +
                  said);
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_OPTIONS_ERROR));

    // A delete is a save too; only the file's own refusal is said.
    EXPECT_FALSE(config->DeleteSubkey("RecTemplatesTime", "Visit"));
    ASSERT_EQ(m_messages.Requests().size(), 2);
    // A failed delete brings only the part about the file, so the two line breaks that separate it
    // from the sentence before are cut off.
    EXPECT_EQ(m_messages.Requests()[1].text, said.mid(2));
    SetFileStepFault({});
    // Without the fault, deleting an entry that does not exist still returns false, but quietly:
    // the count stays at two.
    EXPECT_FALSE(config->DeleteSubkey("RecTemplatesTime", "Nobody"));
    EXPECT_EQ(m_messages.Requests().size(), 2);
    // Compared while the configuration is still open; its closing would store the new odometer
    // value now that writes work again.
    EXPECT_EQ(testenv::fileBytes(m_file), before);
}

// The file was fine when the configuration opened, so this covers a path that turns unusable
// later. Each failing call adds one message.
TEST_F(AppConfigTest, AFileThatBecameUnwritableFailsEveryWrite)
{
    auto config = Open();
    // A folder in place of the file.
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QDir().mkdir(m_file));
    EXPECT_FALSE(config->StoreSelf());
    EXPECT_EQ(m_messages.Requests().size(), 1);
    EXPECT_FALSE(config->StoreRegistryInt("Counter", 3));
    EXPECT_EQ(m_messages.Requests().size(), 2);
    // Closed while the folder is still in the way; after its removal the closing store could
    // create the file again.
    config.reset();
    // Only an empty folder can be removed this way, so this also shows that no write left anything
    // inside it.
    ASSERT_TRUE(QDir().rmdir(m_file));
}

// Names typed by a user may contain "\\" or "/", which must not split them into nested keys. The
// test also covers the order of the list and access in another letter case.
TEST_F(AppConfigTest, NamedEntriesKeepUserTypedNamesWhole)
{
    auto config = Open();
    const QString section = QStringLiteral("QueriesTime");
    const QStringList typed = {"beta", "x\\y", "Alpha", "a/b", "Gamma 7"};
    for (const QString& name : typed) {
        ASSERT_TRUE(config->StoreSubkeyEntry(section, name, {{"Name", name}}, true))
            << name.toStdString();
    }
    QStringList names;
    ASSERT_TRUE(config->EnumSubkeys(section, names));
    // The order ignores case: "beta" comes before "Gamma 7", though capitals sort first by
    // character code. "a/b" precedes "Alpha" because "/" sorts before "l".
    EXPECT_EQ(names, QStringList({"a/b", "Alpha", "beta", "Gamma 7", "x\\y"}));
    // Each name is one key: nothing nested below "x" or "a".
    const RegistryPath sectionKey = ConfigKey().Child(section);
    // Child takes the section name as one key, and the peer sees the five names directly below it.
    EXPECT_EQ(m_peer.SubkeyNames(sectionKey), names);
    EXPECT_FALSE(m_peer.KeyExists(sectionKey.Child("x")));
    for (const QString& name : typed) {
        QString read;
        EXPECT_TRUE(config->ReadSubkeyString(section, name, "Name", read, true));
        EXPECT_EQ(read, name);
    }
    // Another spelling reaches the same entry.
    QString read;
    // Both the entry and the value name are spelled differently here, and the text read back is
    // still the one stored under "Alpha".
    EXPECT_TRUE(config->ReadSubkeyString(section, "ALPHA", "name", read, true));
    EXPECT_EQ(read, QStringLiteral("Alpha"));

    EXPECT_TRUE(config->DeleteSubkey(section, "x\\y"));
    // The second delete finds nothing and returns false, but raises no message, as the last check
    // confirms.
    EXPECT_FALSE(config->DeleteSubkey(section, "x\\y"));
    ASSERT_TRUE(config->EnumSubkeys(section, names));
    EXPECT_EQ(names, QStringList({"a/b", "Alpha", "beta", "Gamma 7"}));
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// An entry without a name would fall together with its section, so each of these calls is turned
// down before anything is written.
TEST_F(AppConfigTest, AnEmptyEntryNameIsRefused)
{
    auto config = Open();
    const QString section = QStringLiteral("QueriesExp");
    EXPECT_FALSE(config->StoreSubkeyEntry(section, "", {{"Name", QStringLiteral("x")}}, true));
    EXPECT_FALSE(config->StoreSubkeyInt(section, "", "Count", 1));
    EXPECT_FALSE(config->StoreTemplateData(section, "", QByteArray("t")));
    EXPECT_FALSE(config->DeleteSubkey(section, ""));
    // Not even the section key may be created by the refused calls.
    EXPECT_FALSE(m_peer.KeyExists(ConfigKey().Child(section)));
    // Four calls were refused but only three speak: the delete returns false without a message.
    EXPECT_EQ(m_messages.Requests().size(), 3);
    for (const MessageRequest& request : m_messages.Requests()) {
        EXPECT_TRUE(request.text.endsWith("Error code: [87].")) << request.text.toStdString();
    }
}

// Storing an entry under a name that exists replaces it completely; values from the earlier
// version must not survive beside the new ones.
TEST_F(AppConfigTest, ARewrittenEntryKeepsNoEarlierValue)
{
    auto config = Open();
    const QString section = QStringLiteral("ReportDefs");
    ASSERT_TRUE(config->StoreSubkeyEntry(
        section, "Monthly",
        {{"Title", QStringLiteral("Old")}, {"Columns", CHLMAppCfg::IntBytes(7)}}, true));
    // The other spelling addresses the same entry, and this version has no "Columns" value.
    ASSERT_TRUE(
        config->StoreSubkeyEntry(section, "MONTHLY", {{"title", QStringLiteral("New")}}, true));
    QString title;
    EXPECT_TRUE(config->ReadSubkeyString(section, "Monthly", "Title", title, false));
    EXPECT_EQ(title, QStringLiteral("New"));
    int columns = 0;
    // The last argument is false to keep the expected failure from raising a message.
    EXPECT_FALSE(config->ReadSubkeyInt(section, "Monthly", "Columns", columns, false));
    // The entry keeps the spelling of its first store, "Monthly", while its value has the new one,
    // "title".
    EXPECT_EQ(m_peer.ValueNames(ConfigKey().Child(section).Child("Monthly")),
              QStringList({"title"}));
    QStringList names;
    ASSERT_TRUE(config->EnumSubkeys(section, names));
    EXPECT_EQ(names, QStringList({"Monthly"}));
}

// Stores a value of each type under named entries and directly under the configuration key, looks
// at the raw bytes of the ints, and reads all of them back after reopening.
TEST_F(AppConfigTest, SubkeyValuesRoundTripByType)
{
    const QString section = QStringLiteral("RecTemplatesTime");
    {
        auto config = Open();
        EXPECT_TRUE(config->StoreSubkeyInt(section, "T1", "Count", -42));
        // 12.75 has an exact binary form, so the value read back can be compared for equality.
        EXPECT_TRUE(config->StoreSubkeyFloat(section, "T1", "Rate", 12.75f));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        EXPECT_TRUE(
            config->StoreSubkeyBinary(section, "T1", "Blob", QByteArray("\x00\x01", 2), true));
        EXPECT_TRUE(
            config->StoreSubkeyString(section, "T1", "Note", QStringLiteral("Überstunden"), true));
        EXPECT_TRUE(config->StoreTemplateData(section, "T2", QByteArray("template")));
        EXPECT_TRUE(config->StoreRegistryInt("Counter", 0x01020304));
        EXPECT_TRUE(config->StoreRegistryKey("Header", QStringLiteral("!HDR"), true));
    }
    // Ints stored by name are four bytes, lowest first, unlike the numbered settings: -42 is
    // 0xFFFFFFD6 and gives d6 ff ff ff. For the same reason 0x01020304 below gives 04 03 02 01.
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey().Child(section).Child("T1"), "Count"),
              QByteArray("\xd6\xff\xff\xff"));
    EXPECT_EQ(m_peer.ReadBinary(ConfigKey(), "Counter"), QByteArray("\x04\x03\x02\x01"));

    auto config = Open();
    int count = 0;
    float rate = 0;
    QByteArray blob;
    QString note;
    EXPECT_TRUE(config->ReadSubkeyInt(section, "T1", "Count", count, true));
    EXPECT_EQ(count, -42);
    EXPECT_TRUE(config->ReadSubkeyFloat(section, "T1", "Rate", rate, true));
    EXPECT_EQ(rate, 12.75f);
    EXPECT_TRUE(config->ReadSubkeyBinary(section, "T1", "Blob", blob, true));
    EXPECT_EQ(blob, QByteArray("\x00\x01", 2));
    EXPECT_TRUE(config->ReadSubkeyString(section, "T1", "Note", note, true));
    EXPECT_EQ(note, QStringLiteral("Überstunden"));
    EXPECT_TRUE(config->ReadTemplateData(blob, section, "T2"));
    EXPECT_EQ(blob, QByteArray("template"));
    int counter = 0;
    EXPECT_TRUE(config->ReadRegistryInt("Counter", counter, true));
    EXPECT_EQ(counter, 0x01020304);
    QString header;
    EXPECT_TRUE(config->ReadRegistryKey("Header", header, true));
    EXPECT_EQ(header, QStringLiteral("!HDR"));
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << MessageTexts().join('\n').toStdString();
}

// Covers data of the wrong length, an empty value and a missing value; each has its own message.
TEST_F(AppConfigTest, BadReadsFailWithTheirMessage)
{
    auto config = Open();
    const QString section = QStringLiteral("QueriesTime");
    // Written through the peer, because the configuration itself refuses to store an empty value
    // and always writes an int with its full four bytes.
    ASSERT_TRUE(m_peer.WriteBinary(ConfigKey().Child(section).Child("S"), "Short", "ab"));
    ASSERT_TRUE(m_peer.WriteBinary(ConfigKey(), "Empty", QByteArray()));
    int value = 99;
    EXPECT_FALSE(config->ReadSubkeyInt(section, "S", "Short", value, true));
    // A failed int read leaves the caller's variable alone, whereas the failed binary read below
    // empties the array.
    EXPECT_EQ(value, 99);
    QByteArray blob("left");
    EXPECT_FALSE(config->ReadRegistryKey("Empty", blob, true));
    EXPECT_TRUE(blob.isEmpty());
    EXPECT_FALSE(config->ReadRegistryKey("Missing", blob, true));
    EXPECT_FALSE(config->ReadRegistryKey("Missing", blob, false)); // quiet
    const QString path = KeyPath();
    // Four reads fail but three messages are expected, since the last one asked for silence.
    EXPECT_EQ(MessageTexts(),
              QStringList({QStringLiteral("Hourloom was unable to read device registry key:\n\n"
                                          "\"%1\\Short\".\n\nYour device registry might be "
                                          "corrupted. Error code: [1009].")
                               .arg(path),
                           QStringLiteral("Hourloom::ReadRegistryKey: device registry key:\n\n"
                                          "\"%1\\Empty\"\n\ncontains no data. Your device "
                                          "registry might be corrupted.")
                               .arg(path),
                           QStringLiteral("Hourloom::ReadRegistryKey: unable to query device "
                                          "registry key:\n\n\"%1\\Missing\".\n\nYour device "
                                          "registry might be corrupted. Error code: [2].")
                               .arg(path)}));
    EXPECT_EQ(m_messages.Requests()[1].caption, GetResString(ids::IDS_HOURLOOM_ERROR_25170));
}

// Stored data must be 1 to 4096 long. Both ends are tried: 4097 and 0 are refused with different
// messages, 4096 is accepted.
TEST_F(AppConfigTest, ValuesOutsideOneTo4096AreRefused)
{
    auto config = Open();
    EXPECT_FALSE(config->StoreSubkeyBinary("RecTemplatesExp", "Big", "TemplateData",
                                           QByteArray(4097, 't'), true));
    EXPECT_FALSE(config->StoreRegistryKey("Name", QString(), false));
    // These 4096 letters would take 8192 bytes in UTF-8, so their being accepted shows that a text
    // is not measured by its UTF-8 size.
    EXPECT_TRUE(config->StoreRegistryKey("Name", QString(4096, QChar(u'é')), false));
    EXPECT_EQ(MessageTexts(),
              QStringList({QStringLiteral("CHLMAppCfg::ValidateRegistryKey: internal error: "
                                          "cannot store a registry key:\n\n\"%1\\TemplateData\"."
                                          "\n\nMaximum key length of 4096 exceeded [4097].")
                               .arg(KeyPath()),
                           QStringLiteral("CHLMAppCfg::ValidateRegistryKey: internal error: "
                                          "requested storage of an empty (length 0) registry "
                                          "key:\n\n\"%1\\Name\".")
                               .arg(KeyPath())}));
    // The length is checked before the entry is created, so no empty key is left behind.
    EXPECT_FALSE(m_peer.KeyExists(ConfigKey().Child("RecTemplatesExp").Child("Big")));
}

// A section that does not exist yet is no error: the call succeeds, creates the key, and empties
// the caller's list instead of adding to it.
TEST_F(AppConfigTest, ListingAMissingSectionCreatesIt)
{
    auto config = Open();
    QStringList names{"stale"};
    EXPECT_TRUE(config->EnumSubkeys("RecTemplatesExp", names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(m_peer.KeyExists(ConfigKey().Child("RecTemplatesExp")));
}

// The locale supplies the defaults for clock and units, but once a configuration is installed its
// own settings decide, and the locale takes over again when it is gone.
TEST_F(AppConfigTest, TheInstalledConfigurationDecidesClockAndUnits)
{
    testlocale::ScopedLocale germany(testlocale::Germany());
    auto config = Open();
    EXPECT_TRUE(config->m_b24Hour);
    EXPECT_TRUE(config->m_bMetric);
    const testsupport::ScopedSlot<&SetAppCfg> installed(config.get());
    EXPECT_EQ(GetAppCfg(), config.get());
    // Now the configuration and the locale disagree about the clock, so the next check shows which
    // of them is asked; the units are unchanged and stay metric.
    config->m_b24Hour = false;
    EXPECT_FALSE(CurrentDisplaySettings().Is24Hour());
    EXPECT_TRUE(CurrentDisplaySettings().IsMetric());
    // Destroying the installed configuration also clears the global pointer, so GetAppCfg does not
    // return a dangling one.
    config.reset();
    EXPECT_EQ(GetAppCfg(), nullptr);
    EXPECT_TRUE(CurrentDisplaySettings().Is24Hour()); // the locale's again
}

// Checks the 60-byte font record field by field. The 20 letters need 40 bytes, more than the name
// field has, and a plain cut could leave half a letter.
TEST(LogFontSpec, WritesItsFieldsLittleEndianAndCutsTheFaceNameAtACharacter)
{
    LogFontSpec spec;
    spec.height = -11;
    spec.weight = 700;
    spec.italic = 1;
    spec.charSet = 1;
    spec.pitchAndFamily = 0x22;
    spec.faceName = QString(20, QChar(u'é')); // 40 UTF-8 bytes
    const QByteArray bytes = spec.ToBytes();
    ASSERT_EQ(bytes.size(), LogFontSpec::kSize);
    // -11 in two's complement is 0xFFFFFFF5, lowest byte first. The weight 700 is 0x2BC and gives
    // bc 02 00 00.
    EXPECT_EQ(bytes.left(4), QByteArray("\xf5\xff\xff\xff"));
    EXPECT_EQ(bytes.mid(16, 4), QByteArray("\xbc\x02\x00\x00", 4));
    EXPECT_EQ(bytes.mid(20, 8), QByteArray("\x01\x00\x00\x01\x00\x00\x00\x22", 8));
    // From byte 28 there are 32 bytes left. Fifteen letters take 30 and the closing zero makes 31;
    // a sixteenth would leave no room for the zero.
    EXPECT_EQ(bytes.mid(28, 31), QString(15, QChar(u'é')).toUtf8() + QByteArray(1, '\0'));
    const auto read = LogFontSpec::FromBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->faceName, QString(15, QChar(u'é')));
    EXPECT_EQ(read->height, -11);
    EXPECT_EQ(read->pitchAndFamily, 0x22);
    // Only the exact size is accepted: 61 bytes are refused here and 59 on the next line.
    EXPECT_FALSE(LogFontSpec::FromBytes(bytes + 'x'));
    EXPECT_FALSE(LogFontSpec::FromBytes(bytes.left(59)));
}

// Checks the 44-byte placement record, its way back to an equal object, and how a damaged
// rectangle is read.
TEST(WindowPlacement, WritesItsFieldsLittleEndian)
{
    const auto placement = WindowPlacement::FromGeometry(QRect(-5, 10, 640, 480), false, true);
    const QByteArray bytes = placement.ToBytes();
    ASSERT_EQ(bytes.size(), WindowPlacement::kSize);
    // The record begins with its own size, 0x2c or 44. The 2 at byte 8 comes with the minimized
    // state passed in above.
    EXPECT_EQ(bytes.left(12), QByteArray("\x2c\0\0\0\0\0\0\0\x02\0\0\0", 12));
    // The rectangle is stored as edges, not as a size: left -5 and top 10, then right -5 + 640 =
    // 635 (0x27b) and bottom 10 + 480 = 490 (0x1ea).
    EXPECT_EQ(bytes.mid(28), QByteArray("\xfb\xff\xff\xff\x0a\0\0\0\x7b\x02\0\0\xea\x01\0\0", 16));
    const auto read = WindowPlacement::FromBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, placement);
    EXPECT_TRUE(read->IsMinimized());
    EXPECT_EQ(read->NormalGeometry(), QRect(-5, 10, 640, 480));
    EXPECT_FALSE(WindowPlacement::FromBytes(bytes.left(43)));

    // A damaged record never gives a negative or overflowing size.
    WindowPlacement damaged = placement;
    // Right minus left would overflow an int with these edges. The width has to come out as 0,
    // while the undamaged height stays 480.
    damaged.normalLeft = INT32_MAX;
    damaged.normalRight = INT32_MIN;
    EXPECT_EQ(damaged.NormalGeometry().size(), QSize(0, 480));
}

} // namespace
