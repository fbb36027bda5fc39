/*
 * Copies a log record field by field through the handle's getters and setters, and gives
 * severities their schema names by casting to the schema's enum.
 */
#include "model/pdata/log_record.h"

#include <ostream>

namespace ambrel::pdata {

namespace v1 = proto::logs::v1;

std::string String(SeverityNumber n) { return v1::String(static_cast<v1::SeverityNumber>(n)); }
std::ostream& operator<<(std::ostream& os, SeverityNumber n) { return os << String(n); }

void LogRecord::CopyTo(LogRecord dest) const {
  // Compares record addresses, so two separate handles over one record also count as a self-copy.
  if (&Ref() == &dest.Ref()) return;
  dest.SetTimestamp(Timestamp());
  CopyIdentifiersTo(dest);
  dest.SetFlags(Flags());
  dest.SetSeverityText(SeverityText());
  dest.SetSeverityNumber(SeverityNumber());
  dest.SetName(Name());
  Body().CopyTo(dest.Body());
  CopyAttributesTo(dest);
}

}  // namespace ambrel::pdata
