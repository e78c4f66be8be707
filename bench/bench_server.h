#pragma once

// A private PostgreSQL server for the benchmark programs, started by the tests' own script on
// first use and stopped when the program ends.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <charconv>

namespace benchsupport {

class BenchServer {
public:
    /// The one server of the program, started on the first call.
    static BenchServer& Instance();

    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    /// Empty when the server runs; otherwise why it does not.
    const QString& Problem() const { return m_problem; }
    /// The program's connection text of `database` on the server.
    QString ConnectionText(const QString& database) const;
    /// The libpq connection string of `database` on the server.
    QByteArray ConnInfo(const QString& database) const;

private:
    BenchServer();

    QTemporaryDir m_dir;
    QString m_envFile;
    bool m_started = false;
    QString m_problem;
    QString m_host;
    QString m_port;
    QString m_user;
};

/// The number in a value libpq gives as text; 0 when it holds none.
template <typename T>
T NumberOf(const char* text, int length)
{
    T value{};
    std::from_chars(text, text + length, value);
    return value;
}

} // namespace benchsupport
