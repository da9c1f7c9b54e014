#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace iw
{

// Tables read in one statement when a whole library is counted: enough to
// spare most of the cost of a statement per table, few enough that a slice
// of counting stays short.
inline constexpr qsizetype TablesPerRead = 40;

// Reads a list of tables a few at a time from the event loop, in slices short
// enough that typing and clicks are never held up: a large library takes a
// moment to count, and the window is not kept waiting for it.
class SlicedTables : public QObject
{
    Q_OBJECT
public:
    // Reads `some` of the tables, at most `perRead` at a time; throws DbError
    // when they cannot be read.
    using Read = std::function<void(const QStringList& some)>;

    SlicedTables(qsizetype perRead, Read read, QObject* parent = nullptr);

    // Starts over on `tables`: a read under way is dropped.
    void start(const QStringList& tables);
    // Nothing more is read.
    void cancel();
    bool running() const { return m_next.isActive(); }
    qsizetype readCount() const { return m_read; }
    qsizetype tableCount() const { return m_tables.size(); }

signals:
    // After each slice that leaves tables to read.
    void progressed();
    // Every table is read.
    void finished();
    // A read threw DbError: the count stops.
    void failed(const QString& description);

private:
    void readSome();

    qsizetype m_perRead;
    Read m_readTables;
    QTimer m_next;
    QStringList m_tables;
    qsizetype m_read = 0;     // tables read so far
    quint64 m_generation = 0; // raised by start() and cancel()
};

} // namespace iw
