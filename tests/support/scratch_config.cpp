/*
 * Each object gets a scratch folder of its own, so no two share a user.ini; m_config is built
 * before its pointer is installed.
 */
#include "tests/support/scratch_config.h"

#include "tests/support/test_environment.h"

#include <QDir>

ScratchConfig::ScratchConfig()
    : m_config(std::make_unique<CHLMAppCfg>(
          RegistryProfile(RegistryStore(QDir(testenv::scratchDir("config")).filePath("user.ini")),
                          QStringLiteral("Quillbrook\\HourloomKQ")),
          QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821")))
    , m_installed(m_config.get())
{
}
