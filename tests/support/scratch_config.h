#pragma once

#include "core/config/app_config.h"
#include "tests/support/scoped_slot.h"

#include <memory>

/// A configuration with every default, over a registry file of its own, installed as the
/// program's configuration (and so as the display settings) while it lives; the one before
/// comes back after it.
class ScratchConfig {
public:
    ScratchConfig();

    CHLMAppCfg& operator*() { return *m_config; }
    CHLMAppCfg* operator->() { return m_config.get(); }

private:
    std::unique_ptr<CHLMAppCfg> m_config;
    testsupport::ScopedSlot<&SetAppCfg> m_installed;
};
