#include "features/settings/utils/transfer_progress_text.h"

#include "l10n/locale_format.h"

#include <QLocale>
#include <cmath>
#include <memory>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace quillora {

QString TransferProgressText::percent(const TransferProgress& progress, const QString& language) {
    const auto fraction = progress.fraction();
    if (!fraction) return {};
    const double share = std::floor(*fraction * 100.0) / 100.0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(language.toLatin1().constData()), status));
    if (U_FAILURE(status) || !format) return QString::number(int(share * 100)) + QLatin1Char('%');
    icu::UnicodeString text;
    format->format(share, text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString TransferProgressText::amount(const TransferProgress& progress, const QString& language) {
    const LocaleFormat format(language);
    const QLocale& locale = format.locale();
    const bool bytes = progress.unit == TransferProgress::Unit::bytes;
    if (!progress.hasTotal())
        return bytes && progress.done > 0 ? format.dataSize(progress.done) : QString();
    const qint64 done = std::min(progress.done, progress.total);
    if (!bytes) return locale.toString(done) + QStringLiteral(" / ") + locale.toString(progress.total);
    return format.dataSize(done) + QStringLiteral(" / ") + format.dataSize(progress.total);
}

}  // namespace quillora
