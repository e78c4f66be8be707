/*
 * Tests how the server module enters itself into the class registry and how objects are then
 * created from those entries. The Registration tests read an in-memory root, m_registry, and
 * expect the fixture to have registered the server before the body runs. They change or remove
 * entries there and watch what CoCreateInstance and the module's Dll functions return. The last
 * tests use a root kept in a file instead and do the registering themselves.
 */
#include "day_control/com/registry_class_root.h"
#include "tests/day_control/slatecal_host.h"
#include "tests/support/qt_print.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

namespace {

using namespace slatecal;

// Written with capitals as registered. The lookups ignore case, so the tests can use it as it
// stands even though the in-memory root stores lower-case paths.
const QString kClassKey = QStringLiteral("CLSID\\{84BCED5A-9A7C-4C67-8CB6-B7498A753FCB}");

using Registration = SlatecalHostTest;

TEST_F(Registration, WritesTheClassKeysWithTheModulePath)
{
    const QString path = PluginPath();
    // An absent value turns into a text that no expectation uses, so a missing key fails with a
    // readable message instead of an exception from an empty optional.
    const auto value = [this](const QString& key, const QString& name = QString()) {
        return m_registry.Value(key, name).value_or(QStringLiteral("<missing>"));
    };
    EXPECT_EQ(value(QStringLiteral("Slatecal.Calendar.1")), QStringLiteral("Calendar Class"));
    EXPECT_EQ(value(QStringLiteral("Slatecal.Calendar.1\\CLSID")), GuidText(CLSID_Calendar));
    EXPECT_EQ(value(QStringLiteral("Slatecal.Calendar\\CurVer")),
              QStringLiteral("Slatecal.Calendar.1"));
    EXPECT_EQ(value(kClassKey), QStringLiteral("Calendar Class"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\ProgID")), QStringLiteral("Slatecal.Calendar.1"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\VersionIndependentProgID")),
              QStringLiteral("Slatecal.Calendar"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\InprocServer32")), path);
    EXPECT_EQ(
        value(kClassKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
        QStringLiteral("Apartment"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\ToolboxBitmap32")),
              path + QStringLiteral(", 102"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\MiscStatus")), QStringLiteral("0"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\MiscStatus\\1")), QStringLiteral("131473"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\TypeLib")),
              QStringLiteral("{1F943F49-4AE6-4291-A205-62CE5171205C}"));
    EXPECT_EQ(value(kClassKey + QStringLiteral("\\Version")), QStringLiteral("1.0"));
    // For these keys their mere presence carries the meaning, so the test asks for the key and not
    // for a value.
    for (const char* key : {"Programmable", "Control", "Insertable"}) {
        EXPECT_TRUE(m_registry.KeyExists(kClassKey + u'\\' + QString::fromLatin1(key))) << key;
    }
    EXPECT_EQ(value(QStringLiteral("TypeLib\\{1F943F49-4AE6-4291-A205-62CE5171205C}\\1.0")),
              QStringLiteral("Slatecal 1.0 Type Library"));
    // The lookups are tried in both directions: the class gives the versioned name, and the name
    // without a version leads back to the class.
    EXPECT_EQ(ProgIDFromCLSID(CLSID_Calendar), QStringLiteral("Slatecal.Calendar.1"));
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Slatecal.Calendar")), CLSID_Calendar);
}

TEST_F(Registration, WritesTheDialogClassKeysWithoutTheControlKeys)
{
    const QString dialogKey = QStringLiteral("CLSID\\{D4321A05-19A2-4356-AD9B-4D544ECF912A}");
    const auto value = [this](const QString& key, const QString& name = QString()) {
        return m_registry.Value(key, name).value_or(QStringLiteral("<missing>"));
    };
    EXPECT_EQ(value(QStringLiteral("Slatecal.SlatecalDlg.1")), QStringLiteral("SlatecalDlg Class"));
    EXPECT_EQ(value(QStringLiteral("Slatecal.SlatecalDlg\\CurVer")),
              QStringLiteral("Slatecal.SlatecalDlg.1"));
    EXPECT_EQ(value(dialogKey), QStringLiteral("SlatecalDlg Class"));
    EXPECT_EQ(value(dialogKey + QStringLiteral("\\InprocServer32")), PluginPath());
    EXPECT_EQ(
        value(dialogKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
        QStringLiteral("Apartment"));
    EXPECT_EQ(value(dialogKey + QStringLiteral("\\TypeLib")),
              QStringLiteral("{1F943F49-4AE6-4291-A205-62CE5171205C}"));
    EXPECT_TRUE(m_registry.KeyExists(dialogKey + QStringLiteral("\\Programmable")));
    // The dialog is an ordinary class and not a control, so a registration that wrote one common
    // set of keys for both classes would fail here.
    for (const char* key : {"Control", "Insertable", "ToolboxBitmap32", "MiscStatus", "Version"}) {
        EXPECT_FALSE(m_registry.KeyExists(dialogKey + u'\\' + QString::fromLatin1(key))) << key;
    }
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Slatecal.SlatecalDlg")), CLSID_SlatecalDlg);
}

TEST_F(Registration, ReRegisteringReplacesStaleClassKeys)
{
    // Plants a key that registration itself does not write. Overwriting the known keys would leave
    // it behind; it goes away only if the class's whole subtree is deleted before the new keys are
    // written.
    m_registry.SetValue(kClassKey + QStringLiteral("\\Stale"), QString(), QStringLiteral("x"));
    ASSERT_EQ(Server()->DllRegisterServer(), S_OK);
    EXPECT_FALSE(m_registry.KeyExists(kClassKey + QStringLiteral("\\Stale")));
    EXPECT_TRUE(m_registry.KeyExists(kClassKey + QStringLiteral("\\InprocServer32")));
}

TEST_F(Registration, UnregisteringLeavesOnlyTheSharedRoots)
{
    // A foreign class under the same CLSID root shows that unregistering removes the server's own
    // subtrees and not the root they share with others.
    m_registry.SetValue(QStringLiteral("CLSID\\{00000000-1111-2222-3333-444444444444}"), QString(),
                        QStringLiteral("Another class"));
    ASSERT_EQ(Server()->DllUnregisterServer(), S_OK);
    // Comparing the complete list catches any leftover key, whatever its name. AllKeys returns
    // paths sorted and in lower case, so the expected list has to be written the same way.
    EXPECT_EQ(m_registry.AllKeys(),
              (QStringList{QStringLiteral("clsid"),
                           QStringLiteral("clsid\\{00000000-1111-2222-3333-444444444444}"),
                           QStringLiteral("interface"), QStringLiteral("typelib")}));
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Calendar, IUnknown::IID, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

TEST_F(Registration, AFailedWriteFailsRegistration)
{
    // Blocks creating, setting and deleting alike, so registration fails at whichever write comes
    // first and has to report that instead of S_OK.
    m_registry.refuseWrites = true;
    EXPECT_EQ(Server()->DllRegisterServer(), E_FAIL);
}

TEST_F(Registration, CreatesOnlyFromAnAbsolutePathInThePluginFolder)
{
    const QString serverKey = kClassKey + QStringLiteral("\\InprocServer32");
    void* object = nullptr;

    // A bare file name is refused, although a file of that name exists in the plugin folder: the
    // entry must hold an absolute path.
    m_registry.SetValue(serverKey, QString(), QStringLiteral("Slatecal.so"));
    EXPECT_EQ(CoCreateInstance(CLSID_Calendar, IUnknown::IID, &object), E_ACCESSDENIED);

    const QString copy =
        QDir(testenv::scratchDir(QStringLiteral("plugin"))).filePath(QStringLiteral("Slatecal.so"));
    // The copy has the same content as the real plugin, so only its place outside the plugin
    // folder can explain the refusal.
    ASSERT_TRUE(QFile::copy(PluginPath(), copy));
    m_registry.SetValue(serverKey, QString(), copy);
    EXPECT_EQ(CoCreateInstance(CLSID_Calendar, IUnknown::IID, &object), E_ACCESSDENIED);

    // A path inside the folder passes the location rule, so the error changes from access denied
    // to not found. This tells the two checks apart.
    m_registry.SetValue(serverKey, QString(),
                        QDir(ProgramPluginFolder()).filePath(QStringLiteral("Missing.so")));
    EXPECT_EQ(CoCreateInstance(CLSID_Calendar, IUnknown::IID, &object), CO_E_DLLNOTFOUND);

    // A link is judged by the file it leads to.
    const QString link =
        QDir(testenv::scratchDir(QStringLiteral("link"))).filePath(QStringLiteral("Slatecal.so"));
    ASSERT_TRUE(QFile::link(PluginPath(), link));
    m_registry.SetValue(serverKey, QString(), link);
    EXPECT_EQ(CoCreateInstance(CLSID_Calendar, IUnknown::IID, &object), S_OK);
    ASSERT_NE(object, nullptr);
    // A successful creation hands over one reference, which a raw pointer has to give back by
    // hand. Clearing the pointer afterwards makes the next non-null check speak for the next
    // creation alone.
    static_cast<IUnknown*>(object)->Release();
    object = nullptr;

    // Leaves the plugin folder and comes back into it. The path is judged by where it ends up, not
    // by its spelling, so the .. does not lead to a refusal. This needs the folder itself to be
    // called plugins.
    m_registry.SetValue(
        serverKey, QString(),
        QDir(ProgramPluginFolder()).filePath(QStringLiteral("../plugins/Slatecal.so")));
    EXPECT_EQ(CoCreateInstance(CLSID_Calendar, IUnknown::IID, &object), S_OK);
    ASSERT_NE(object, nullptr);
    static_cast<IUnknown*>(object)->Release();
}

TEST_F(Registration, CreatesFromTheServerFileWithoutARegistration)
{
    // With the keys gone, a success below can only come from the file path passed in, not from a
    // lookup.
    ASSERT_EQ(Server()->DllUnregisterServer(), S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(
        CoCreateInstanceFromServer(PluginPath(), CLSID_Calendar, IUnknown::IID, unknown.PutVoid()),
        S_OK);
    EXPECT_TRUE(unknown);

    const QString copy =
        QDir(testenv::scratchDir(QStringLiteral("direct"))).filePath(QStringLiteral("Slatecal.so"));
    ASSERT_TRUE(QFile::copy(PluginPath(), copy));
    // The folder rule also holds when the path comes from the caller instead of the registry.
    EXPECT_EQ(CoCreateInstanceFromServer(copy, CLSID_Calendar, IUnknown::IID, unknown.PutVoid()),
              E_ACCESSDENIED);
    // The pointer held an object from the first call. It must be empty after the refusal, or a
    // caller could mistake the old object for a new one.
    EXPECT_FALSE(unknown);
}

TEST_F(Registration, ServesTheFactoriesOfItsTwoClassesOnly)
{
    ComPtr<IClassFactory> factory;
    // An identifier the module does not know gets its own error code, distinct from the one for an
    // unknown interface further down.
    EXPECT_EQ(
        Server()->DllGetClassObject(QUuid::fromString(u"{00000000-1111-2222-3333-444444444444}"),
                                    IClassFactory::IID, factory.PutVoid()),
        CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(Server()->DllGetClassObject(CLSID_SlatecalDlg, IClassFactory::IID, factory.PutVoid()),
              S_OK);
    ComPtr<ISlatecalDlg> dialog;
    // Creating through the factory needs no registry entry; the null first argument means that the
    // object is not part of an outer one.
    EXPECT_EQ(factory->CreateInstance(nullptr, ISlatecalDlg::IID, dialog.PutVoid()), S_OK);
    EXPECT_TRUE(dialog);
    ASSERT_EQ(Server()->DllGetClassObject(CLSID_Calendar, IClassFactory::IID, factory.PutVoid()),
              S_OK);
    ComPtr<IUnknown> aggregated;
    // Any non-null outer object asks for aggregation, and the factory itself is simply the one at
    // hand.
    EXPECT_EQ(factory->CreateInstance(factory.Get(), IUnknown::IID, aggregated.PutVoid()),
              CLASS_E_NOAGGREGATION);
    ComPtr<IClassFactory> notAControl;
    // The class is right but the interface is not: a calendar does not offer IClassFactory, so
    // creation must fail instead of returning a pointer of the wrong type.
    EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::IID, notAControl.PutVoid()),
              E_NOINTERFACE);
}

TEST_F(Registration, ObjectsAndServerLocksKeepTheModuleInUse)
{
    // Establishes that nothing holds the module yet. Without this, a leftover object from
    // elsewhere would make the S_FALSE below meaningless.
    ASSERT_EQ(Server()->DllCanUnloadNow(), S_OK);
    {
        // The inner block ends the life of the only reference, so the check after it sees the
        // module without objects.
        ComPtr<ICalendar2> calendar = CreateCalendar();
        EXPECT_EQ(Server()->DllCanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(Server()->DllCanUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(Server()->DllGetClassObject(CLSID_Calendar, IClassFactory::IID, factory.PutVoid()),
              S_OK);
    factory->LockServer(true);
    // Gives up the factory before asking, so that only the lock can still keep the module in use.
    factory.Reset();
    EXPECT_EQ(Server()->DllCanUnloadNow(), S_FALSE);
    ASSERT_EQ(Server()->DllGetClassObject(CLSID_Calendar, IClassFactory::IID, factory.PutVoid()),
              S_OK);
    // The lock belongs to the module and not to the pointer it was set through: a factory fetched
    // later releases it. Each LockServer(true) needs one matching false, or the module would stay
    // in use for good.
    factory->LockServer(false);
    factory.Reset();
    EXPECT_EQ(Server()->DllCanUnloadNow(), S_OK);
}

} // namespace

namespace {

// The same host, registering into a registry file instead of the in-memory root.
class RegistryClassRootTest : public SlatecalHostTest {
protected:
    // GoogleTest runs only the most derived SetUp, so this empty one keeps the base fixture's
    // preparation from running. Tests of this class must therefore install a root and register the
    // server on their own.
    void SetUp() override {}
};

TEST_F(RegistryClassRootTest, RegistersIntoARegistryFileAndCreatesFromIt)
{
    const QString file = QDir(testenv::scratchDir("classes")).filePath("classes.ini");
    RegistryClassRoot root(file);
    // Has to come before registering, which writes to whatever root is installed. Declared after
    // root, it is destroyed first, while root still exists.
    const testsupport::ScopedSlot<&SetClassesRoot, &ClassesRoot> installed(&root);
    ComServerModule* server = Server();
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(server->DllRegisterServer(), S_OK);

    // Another reader of the same file finds the registration, whatever the case of the key.
    const RegistryClassRoot reread(file);
    EXPECT_EQ(reread.Value(kClassKey.toLower() + QStringLiteral("\\InprocServer32"), QString()),
              PluginPath());
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Slatecal.Calendar")), slatecal::CLSID_Calendar);

    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(slatecal::CLSID_Calendar, IUnknown::IID, unknown.PutVoid()), S_OK);
    EXPECT_TRUE(unknown);
    // Lets go of the object before its class is unregistered.
    unknown = {};

    ASSERT_EQ(server->DllUnregisterServer(), S_OK);
    // reread was opened before the removal and must still notice it, so a reader may not keep
    // answering from what it saw when it was constructed.
    EXPECT_FALSE(reread.KeyExists(kClassKey));
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(slatecal::CLSID_Calendar, IUnknown::IID, &object),
              REGDB_E_CLASSNOTREG);
}

TEST_F(RegistryClassRootTest, AFileThatCannotBeUnderstoodIsSetAsideForANewOne)
{
    const QString file = QDir(testenv::scratchDir("damaged-classes")).filePath("classes.ini");
    const QByteArray damaged("[CLSID\\{84BCED5A-9A7C\n\x01\xff garbage ]=[\n");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    RegistryClassRoot root(file);
    // Damage is only reported at first. Setting the file aside is a separate step that the caller
    // has to ask for.
    EXPECT_TRUE(root.IsDamaged());
    ASSERT_TRUE(root.ResetDamaged());
    QFile aside(file + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The old content has to survive byte for byte, including the bytes that are not text, so that
    // nothing is lost by starting anew.
    EXPECT_EQ(aside.readAll(), damaged);
    // The same object works again after the reset, without being constructed a second time, and
    // the value written can be read back.
    EXPECT_TRUE(root.SetValue(kClassKey, QString(), QStringLiteral("Calendar Class")));
    EXPECT_FALSE(root.IsDamaged());
    EXPECT_EQ(root.Value(kClassKey, QString()), QStringLiteral("Calendar Class"));
}

} // namespace
