#include "model/pdata/exemplar.h"

namespace ambrel::pdata {

void Exemplar::CopyTo(Exemplar dest) const {
  if (&Ref() == &dest.Ref()) return;
  dest.SetTimestamp(Timestamp());
  CopyValueTo(dest);
  FilteredAttributes().CopyTo(dest.FilteredAttributes());
  CopyIdentifiersTo(dest);
}

}  // namespace ambrel::pdata
