// Resource: the handle over the resource record embedded in a resource group
// of metrics, traces or logs: the producing entity's attributes.
#ifndef AMBREL_MODEL_PDATA_RESOURCE_H_
#define AMBREL_MODEL_PDATA_RESOURCE_H_

#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "model/pdata/attribute_map.h"
#include "model/pdata/internal/handle.h"

namespace ambrel::pdata {

// Valid exactly as long as its group record. The handle gives no access to
// the record's DroppedAttributesCount, which only MoveTo carries.
class Resource : public internal::HandleBase<Resource, proto::resource::v1::Resource> {
 public:
  using HandleBase::HandleBase;

  // The resource's own attribute list; changes through it change the resource.
  AttributeMap Attributes() const { return AttributeMap(&Ref().Attributes); }

  // dest takes the attributes and the dropped-attributes count; this record is
  // left with no attributes (no storage) and a count of 0.
  void MoveTo(Resource dest) const { internal::MoveRecord(Ref(), dest.Ref()); }

  // Copies the attributes only, as AttributeMap::CopyTo does (a resource's
  // attribute list lies inside no value); dest keeps its dropped-attributes
  // count.
  void CopyTo(Resource dest) const {
    internal::CopyDisjointEntries(Ref().Attributes, dest.Ref().Attributes);
  }
};

}  // namespace ambrel::pdata

#endif  // AMBREL_MODEL_PDATA_RESOURCE_H_
