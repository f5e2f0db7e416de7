#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>
#include <utility>

namespace quillora {

// Numbers, sizes, dates, times and language names written the way people of the interface's
// language read them. Qt writes numbers and sizes; ICU writes dates from skeletons (so a
// month-and-year header takes each language's own order and month name) and names languages.
// Stored and exchanged formats never go through here.
class LocaleFormat {
public:
    // `languageCode` is a catalogue language ("fr"); anything Qt does not know gives C.
    explicit LocaleFormat(const QString& languageCode);

    const QLocale& locale() const { return locale_; }

    // "1,4 Go", "85,3 kB", "1 octet", "512 bytes": binary multiples, one decimal from a
    // kilobyte on; below it the catalogue's word for bytes, in the form the count takes.
    QString dataSize(qint64 bytes) const;
    // A limit, as whole binary units: "64 KiB", "1 Mio"; below a kibibyte as dataSize.
    QString dataSizeLimit(qint64 bytes) const;
    // A download's progress: "50 % • 512,0 ko / 1,0 Mo", or the bytes received alone
    // while the whole size is unknown.
    QString transferProgress(qint64 received, std::optional<qint64> total) const;
    // A decimal number with exactly `decimals` places and the language's separator.
    QString decimal(double value, int decimals) const;
    // A span in the language's short units, for a chip or a slider's value: "24 hr",
    // "3 j", "24 Std.", "24 時間"; `unit` is "second", "minute", "hour" or "day".
    QString span(double amount, const char* unit, int decimals = 0) const;
    // Whole amounts of units in the language's narrowest forms, as a compact figure:
    // "1h 1m", "1 Std., 1 Min.", "1小时1分钟"; units as for `span`.
    QString narrowSpan(const QList<std::pair<qint64, const char*>>& parts) const;
    // A calendar day with its four-digit year: "12/17/2026", "17.12.2026", "2026/12/17".
    QString date(const QDate& date) const;
    // The day and month without the year: "12/17", "17.12.", "17/12".
    QString dayMonth(const QDate& date) const;
    // The day and the hour and minute, of `time` in local time.
    QString dateTime(const QDateTime& time) const;
    // The month's name and the year, as a calendar's header, capitalised.
    QString monthYear(const QDate& date) const;
    // A language's name in this language, capitalised as an entry of a list,
    // for a code in either case; the code itself when ICU has no name for it.
    QString languageName(const QString& code) const;

private:
    QString skeleton(const QDateTime& local, const char* pattern, bool standalone = false) const;

    QString code_;
    QLocale locale_;
};

}  // namespace quillora
