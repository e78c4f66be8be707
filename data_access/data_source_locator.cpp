#include "data_access/data_source_locator.h"

CVOLocator::CVOLocator(const QString& text, VOLocatorADODbType type)
    : m_text(text)
    , m_type(type)
{
}

CVOLocator::~CVOLocator() = default;

void CVOLocator::SetLocator(const QString& text, VOLocatorADODbType type)
{
    m_text = text;
    m_type = type;
}
