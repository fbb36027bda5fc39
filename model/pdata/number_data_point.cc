/*
 * Copies one number point onto another, field by field.
 */
#include "model/pdata/number_data_point.h"

namespace ambrel::pdata {

void NumberDataPoint::CopyTo(NumberDataPoint dest) const {
  // A point copied onto itself stays untouched.
  if (&Ref() == &dest.Ref()) return;
  CopyHeadTo(dest);
  CopyValueTo(dest);
  Exemplars().CopyTo(dest.Exemplars());
  dest.SetFlags(Flags());
}

}  // namespace ambrel::pdata
