/*
 * Supplies the root of the record classes: a class descriptor for run-time type checks and
 * creation, and default operations that report failure until a derived class overrides them.
 */
#include "data_access/record_base.h"

bool VORuntimeClass::IsDerivedFrom(const VORuntimeClass* base) const
{
    // Compares descriptor addresses, not names, up the base chain; a null base gives false.
    for (const VORuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
        if (cls == base) {
            return true;
        }
    }
    return false;
}

// No versioned serialisation, hence the schema number 0xFFFF; the root of the hierarchy.
const VORuntimeClass CVORec::classCVORec = {"CVORec", static_cast<int>(sizeof(CVORec)), 0xFFFF,
                                            &CVORec::CreateObject, nullptr};

CVORec::CVORec() = default;

CVORec::CVORec(const CVORec& other) = default;

CVORec& CVORec::operator=(const CVORec& other)
{
    // CVORec has no data members of its own, so assigning the identifier part is enough.
    CVOId::operator=(other);
    return *this;
}

CVORec::~CVORec() = default;

const VORuntimeClass* CVORec::GetRuntimeClass() const
{
    return &classCVORec;
}

const _VORECCOL* CVORec::GetSchema()
{
    return nullptr;
}

int CVORec::GetSchemaSize()
{
    return 0;
}

int CVORec::Store(CVORecordset*) const
{
    return 0;
}

int CVORec::Load(const CVORowArray&, long)
{
    return 0;
}

int CVORec::Load(CVORecordset*)
{
    return 0;
}

bool CVORec::Serialize(unsigned char**, int*)
{
    return false;
}

bool CVORec::Deserialize(unsigned char*, int)
{
    return false;
}

CVORec* CVORec::CreateObject()
{
    // The caller owns the new object.
    return new CVORec;
}
