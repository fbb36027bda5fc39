// Build tool of the codec benchmark: writes the data model's schema files,
// from the descriptors that the schemas emit, as one FileDescriptorSet for
// protoc's --descriptor_set_in, so that the reference code is generated from
// exactly these schemas. Every package is moved under "refpb." so that the
// generated types do not collide with the data model's own.
//
//   bench_descriptor_set <output file>
#include <google/protobuf/descriptor.pb.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/internal/data/protogen/common/v1/common.pb.h"
#include "model/internal/data/protogen/metrics/v1/metrics.pb.h"
#include "model/internal/data/protogen/resource/v1/resource.pb.h"
#include "platform/protort/descriptor.h"
#include "platform/protort/options.h"

namespace {

namespace gp = google::protobuf;

constexpr std::string_view kPrefix = "refpb.";

void Rename(gp::FieldDescriptorProto& f) {
  if (f.has_type_name() && f.type_name().rfind(".ambrel.", 0) == 0) {
    f.mutable_type_name()->insert(1, kPrefix);
  }
  if (f.has_extendee() && f.extendee().rfind(".ambrel.", 0) == 0) {
    f.mutable_extendee()->insert(1, kPrefix);
  }
}

void RenameMessage(gp::DescriptorProto& m) {
  for (gp::FieldDescriptorProto& f : *m.mutable_field()) Rename(f);
  for (gp::DescriptorProto& nested : *m.mutable_nested_type()) RenameMessage(nested);
}

bool Add(gp::FileDescriptorSet& set, const ambrel::protort::FileInfo& file) {
  auto [raw, err] = ambrel::protort::Gunzip(file.compressed_descriptor());
  gp::FileDescriptorProto* proto = set.add_file();
  if (err || !proto->ParseFromArray(raw.data(), static_cast<int>(raw.size()))) {
    std::fprintf(stderr, "cannot read the descriptor of %s\n", std::string(file.path).c_str());
    return false;
  }
  proto->set_package(std::string(kPrefix) + proto->package());
  for (gp::DescriptorProto& m : *proto->mutable_message_type()) RenameMessage(m);
  for (gp::FieldDescriptorProto& x : *proto->mutable_extension()) Rename(x);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  gp::FileDescriptorSet set;
  gp::FileDescriptorProto::descriptor()->file()->CopyTo(set.add_file());
  namespace proto = ambrel::proto;
  for (const ambrel::protort::FileInfo* f :
       {&ambrel::protort::options::File(), &proto::common::v1::File(), &proto::resource::v1::File(),
        &proto::metrics::v1::File()}) {
    if (!Add(set, *f)) return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  if (!set.SerializeToOstream(&out)) return 1;
  return 0;
}
