#pragma once

#include <QByteArray>

#include <optional>

/// What the configuration asks of a column set it keeps in the registry: its defaults, its
/// stored blob and the repair after loading.
class ConfigColumnSet {
public:
    virtual ~ConfigColumnSet() = default;

    virtual void SetDefaults() = 0;
    /// The blob to store; nothing when the set cannot be written out. An empty blob means the
    /// set has nothing to store, and the stored value is left as it is.
    virtual std::optional<QByteArray> Serialize() const = 0;
    /// Takes a stored blob; false, with the set unchanged, when the blob is refused.
    virtual bool Deserialize(const QByteArray& blob) = 0;
    /// Mends what a stored set may lack once it is loaded; nothing to mend by default.
    virtual void RepairColumns() {}
};

/// Keeps a stored column-set blob as it was read, so that storing the configuration writes it
/// back unchanged. It judges no blob and has no defaults of its own: it is what the
/// configuration holds until the record list's and the context tree's column sets exist.
class StoredColumnSetBytes final : public ConfigColumnSet {
public:
    void SetDefaults() override { m_bytes.clear(); }
    std::optional<QByteArray> Serialize() const override { return m_bytes; }
    bool Deserialize(const QByteArray& blob) override
    {
        m_bytes = blob;
        return true;
    }

    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
