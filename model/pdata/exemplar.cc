#include "model/pdata/exemplar.h"

namespace ambrel::pdata {

void Exemplar::CopyTo(Exemplar dest) const {
  if (&Ref() == &dest.Ref()) return;
  dest.SetTimestamp(Timestamp());
  CopyValueTo(dest);
  // An exemplar's attribute list lies inside no value.
  internal::CopyDisjointEntries(Ref().FilteredAttributes, dest.Ref().FilteredAttributes);
  CopyIdentifiersTo(dest);
}

}  // namespace ambrel::pdata
