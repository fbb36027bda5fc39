// LogRecord: the handle over one log record (an event with its time,
// severity, name, body, attributes and the trace context it was written in),
// LogRecordSlice, and the severity type SeverityNumber.
//
// Setters store their argument unchanged, with no check of range or content;
// the flags are a plain 32-bit number to which no mask is applied.
#ifndef AMBREL_MODEL_PDATA_LOG_RECORD_H_
#define AMBREL_MODEL_PDATA_LOG_RECORD_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/internal/data/protogen/logs/v1/logs.pb.h"
#include "model/pdata/accessors.h"
#include "model/pdata/attribute_value.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/internal/lists.h"
#include "model/pdata/timestamp.h"

namespace ambrel::pdata {

// The numbers of the schema's SeverityNumber; a record may hold any other.
enum SeverityNumber : int32_t {
  SeverityNumberUNDEFINED = 0,
  SeverityNumberTRACE = 1,
  SeverityNumberTRACE2 = 2,
  SeverityNumberTRACE3 = 3,
  SeverityNumberTRACE4 = 4,
  SeverityNumberDEBUG = 5,
  SeverityNumberDEBUG2 = 6,
  SeverityNumberDEBUG3 = 7,
  SeverityNumberDEBUG4 = 8,
  SeverityNumberINFO = 9,
  SeverityNumberINFO2 = 10,
  SeverityNumberINFO3 = 11,
  SeverityNumberINFO4 = 12,
  SeverityNumberWARN = 13,
  SeverityNumberWARN2 = 14,
  SeverityNumberWARN3 = 15,
  SeverityNumberWARN4 = 16,
  SeverityNumberERROR = 17,
  SeverityNumberERROR2 = 18,
  SeverityNumberERROR3 = 19,
  SeverityNumberERROR4 = 20,
  SeverityNumberFATAL = 21,
  SeverityNumberFATAL2 = 22,
  SeverityNumberFATAL3 = 23,
  SeverityNumberFATAL4 = 24,
};

// The schema's name (0 is "SEVERITY_NUMBER_UNSPECIFIED"), else the value in
// signed decimal.
std::string String(SeverityNumber n);
std::ostream& operator<<(std::ostream& os, SeverityNumber n);

class LogRecord : public internal::HandleBase<LogRecord, proto::logs::v1::LogRecord>,
                  public internal::TraceIdentifiers<LogRecord>,
                  public internal::CountedAttributes<LogRecord> {
 public:
  using HandleBase::HandleBase;

  pdata::Timestamp Timestamp() const { return pdata::Timestamp(Ref().TimeUnixNano); }
  void SetTimestamp(pdata::Timestamp v) const { Ref().TimeUnixNano = static_cast<uint64_t>(v); }
  uint32_t Flags() const { return Ref().Flags; }
  void SetFlags(uint32_t v) const { Ref().Flags = v; }
  const std::string& SeverityText() const { return Ref().SeverityText; }
  void SetSeverityText(std::string_view v) const { Ref().SeverityText.assign(v); }
  pdata::SeverityNumber SeverityNumber() const {
    return static_cast<pdata::SeverityNumber>(Ref().SeverityNumber);
  }
  void SetSeverityNumber(pdata::SeverityNumber v) const {
    Ref().SeverityNumber = static_cast<proto::logs::v1::SeverityNumber>(v);
  }
  const std::string& Name() const { return Ref().Name; }
  void SetName(std::string_view v) const { Ref().Name.assign(v); }

  // The record's own body value; changes through it change the record.
  AttributeValue Body() const { return AttributeValue(&Ref().Body); }

  // dest takes the whole record; this record becomes the zero record.
  void MoveTo(LogRecord dest) const { internal::MoveRecord(Ref(), dest.Ref()); }
  // Time, trace identifier, span identifier, flags, severity text, severity
  // number, name, body (AttributeValue::CopyTo: an empty body empties
  // dest's), attributes, dropped-attributes count.
  void CopyTo(LogRecord dest) const;
};

using LogRecordSlice = internal::PtrSlice<proto::logs::v1::LogRecord, LogRecord>;

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_LOG_RECORD_H_
