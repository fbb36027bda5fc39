/*
 * Checks the trace records and enumerations as objects and as described by their tables: names,
 * zero values, text, copying, descriptor paths, field properties and error values. Tables of cases
 * keep related inputs side by side, and FullSpan supplies the filled record that the text and copy
 * tests share. Null records go through OrZero, which turns a null pointer into a zero record
 * before a getter is called.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/internal/data/protogen/trace/v1/trace.pb.h"

namespace ambrel::proto::trace::v1 {
namespace {

using protort::OrZero;

// One number runs through both enumerations. 3 is a span kind but no status code, so it gives
// SPAN_KIND_CLIENT and the text 3; -1 keeps its sign.
TEST(TraceEnumsTest, TextWithDecimalFallback) {
  struct Case {
    int32_t value;
    std::string kind;
    std::string code;
  };
  const Case cases[] = {
      {0, "SPAN_KIND_UNSPECIFIED", "STATUS_CODE_UNSET"},
      {1, "SPAN_KIND_INTERNAL", "STATUS_CODE_OK"},
      {2, "SPAN_KIND_SERVER", "STATUS_CODE_ERROR"},
      {3, "SPAN_KIND_CLIENT", "3"},
      {5, "SPAN_KIND_CONSUMER", "5"},
      {6, "6", "6"},
      {-1, "-1", "-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(String(static_cast<Span_SpanKind>(c.value)), c.kind) << c.value;
    EXPECT_EQ(String(static_cast<Status_StatusCode>(c.value)), c.code) << c.value;
  }
  EXPECT_EQ(Span_SpanKind_name.size(), 6u);
  EXPECT_EQ(Span_SpanKind_name.Find(4), "SPAN_KIND_PRODUCER");
  EXPECT_EQ(Span_SpanKind_value.Find("SPAN_KIND_CLIENT"), 3);
  // Lookup needs the full name; the shortened one is a miss.
  EXPECT_EQ(Span_SpanKind_value.Find("CLIENT"), std::nullopt);
  EXPECT_EQ(Status_StatusCode_name.size(), 3u);
  EXPECT_EQ(Status_StatusCode_value.Find("STATUS_CODE_OK"), 1);
  EXPECT_EQ(Status_StatusCode_value.Find("STATUS_CODE_ERROR"), 2);
  EXPECT_EQ(Status_StatusCode_name.Find(3), std::nullopt);
}

TEST(TraceEnumsTest, DescriptorPaths) {
  const protort::DescriptorRef kind = EnumDescriptor(Span_SPAN_KIND_SERVER);
  const protort::DescriptorRef code = EnumDescriptor(Status_STATUS_CODE_OK);
  // Record 3 is Span and 0 is its first enumeration; record 4 is Status.
  EXPECT_EQ(kind.path, (std::vector<int>{3, 0}));
  EXPECT_EQ(code.path, (std::vector<int>{4, 0}));
  // Equal data pointers show that one compressed buffer is shared, which equal contents would not.
  EXPECT_EQ(kind.bytes.data(), File().compressed_descriptor().data());
  EXPECT_EQ(code.bytes.data(), kind.bytes.data());
  EXPECT_EQ(code.bytes.size(), kind.bytes.size());
}

TEST(TraceRecordsTest, NewSpanIsZero) {
  const Span s;
  EXPECT_TRUE(s.TraceId.IsEmpty());
  EXPECT_TRUE(s.SpanId.IsEmpty());
  EXPECT_TRUE(s.ParentSpanId.IsEmpty());
  EXPECT_EQ(s.GetTraceState() + s.GetName(), "");
  EXPECT_EQ(s.GetKind(), Span_SPAN_KIND_UNSPECIFIED);
  EXPECT_EQ(s.GetStartTimeUnixNano() + s.GetEndTimeUnixNano(), 0u);
  EXPECT_TRUE(s.GetAttributes().empty());
  EXPECT_TRUE(s.GetEvents().empty());
  EXPECT_TRUE(s.GetLinks().empty());
  EXPECT_EQ(s.GetDroppedAttributesCount() + s.GetDroppedEventsCount() + s.GetDroppedLinksCount(),
            0u);
  EXPECT_EQ(s.GetStatus().GetMessage(), "");
  EXPECT_EQ(s.GetStatus().GetCode(), Status_STATUS_CODE_UNSET);
  // Zero fields are left out of the text, so it is empty, although the binary form of a new Span
  // is not.
  EXPECT_EQ(s.String(), "");
}

TEST(TraceRecordsTest, GettersOfNullRecordsGiveZeroValues) {
  EXPECT_TRUE(OrZero(static_cast<const TracesData*>(nullptr)).GetResourceSpans().empty());

  const auto& rs = OrZero(static_cast<const ResourceSpans*>(nullptr));
  EXPECT_EQ(rs.GetResource(), resource::v1::Resource());
  EXPECT_TRUE(rs.GetResource().GetAttributes().empty());
  EXPECT_TRUE(rs.GetInstrumentationLibrarySpans().empty());
  EXPECT_EQ(rs.GetSchemaUrl(), "");

  const auto& ils = OrZero(static_cast<const InstrumentationLibrarySpans*>(nullptr));
  EXPECT_EQ(ils.GetInstrumentationLibrary().GetName(), "");
  EXPECT_TRUE(ils.GetSpans().empty());
  EXPECT_EQ(ils.GetSchemaUrl(), "");

  const auto& s = OrZero(static_cast<const Span*>(nullptr));
  EXPECT_EQ(s, Span());
  EXPECT_EQ(s.GetKind(), Span_SPAN_KIND_UNSPECIFIED);
  EXPECT_EQ(s.GetStatus(), Status());
  EXPECT_EQ(s.GetStatus().GetCode(), Status_STATUS_CODE_UNSET);
  EXPECT_TRUE(s.GetEvents().empty());
  EXPECT_TRUE(s.GetLinks().empty());

  const auto& e = OrZero(static_cast<const Span_Event*>(nullptr));
  EXPECT_EQ(e.GetTimeUnixNano() + e.GetDroppedAttributesCount(), 0u);
  EXPECT_EQ(e.GetName(), "");
  EXPECT_TRUE(e.GetAttributes().empty());

  const auto& l = OrZero(static_cast<const Span_Link*>(nullptr));
  EXPECT_EQ(l.GetTraceState(), "");
  EXPECT_TRUE(l.GetAttributes().empty());
  EXPECT_EQ(l.GetDroppedAttributesCount(), 0u);

  const auto& st = OrZero(static_cast<const Status*>(nullptr));
  EXPECT_EQ(st.GetMessage(), "");
  EXPECT_EQ(st.GetCode(), Status_STATUS_CODE_UNSET);
  // TextString takes the pointer itself and so can tell null from a zero record, whose text is
  // empty.
  EXPECT_EQ(protort::TextString(static_cast<const Span*>(nullptr)), "<nil>");
}

// A span with something in every kind of field.
std::unique_ptr<Span> FullSpan() {
  // SpanId, StartTimeUnixNano and some of the counts stay zero, which lets TextForm see that such
  // fields are left out.
  auto s = std::make_unique<Span>();
  s->TraceId = data::TraceID({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  s->ParentSpanId = data::SpanID({0, 0, 0, 0, 0, 0, 0, 9});
  s->Name = "op";
  s->Kind = Span_SPAN_KIND_CLIENT;
  s->EndTimeUnixNano = 7;
  // Attributes are held by value and grow in place; events and links are held by pointer and need
  // an allocated record.
  s->Attributes.emplace_back();
  s->Attributes[0].Key = "k";
  s->Events.push_back(std::make_unique<Span_Event>());
  s->Events[0]->Name = "e";
  s->Links.push_back(std::make_unique<Span_Link>());
  s->Links[0]->TraceState = "a=b";
  s->DroppedLinksCount = 2;
  s->Status.Message = "m";
  s->Status.Code = Status_STATUS_CODE_ERROR;
  return s;
}

TEST(TraceRecordsTest, TextForm) {
  // Fields come in number order under their schema names, and zero ones such as span_id are
  // missing. Nested records stand in braces, and unprintable bytes are escaped: the last byte of
  // the parent id, 9, becomes \t.
  EXPECT_EQ(FullSpan()->String(),
            "trace_id: \"\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
            "\\x00\\x00\" parent_span_id: \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\t\" name: "
            "\"op\" kind: SPAN_KIND_CLIENT end_time_unix_nano: 7 attributes { key: \"k\" } "
            "events { name: \"e\" } links { trace_state: \"a=b\" } "
            "dropped_links_count: 2 status { message: \"m\" code: STATUS_CODE_ERROR }");
  Status out_of_table;
  out_of_table.Code = static_cast<Status_StatusCode>(7);
  EXPECT_EQ(out_of_table.String(), "code: 7");
}

TEST(TraceRecordsTest, ResetAndCopy) {
  std::unique_ptr<Span> s = FullSpan();
  Span copy;
  s->CopyTo(copy);
  // Equality compares the pointed-to records, not the pointers, so it holds although the next
  // check finds different addresses.
  EXPECT_EQ(copy, *s);
  EXPECT_NE(copy.Events[0].get(), s->Events[0].get()) << "a deep copy";
  // A change in a linked record of the copy must not reach the original; with shared storage both
  // would still be equal.
  copy.Links[0]->TraceState = "changed";
  EXPECT_NE(copy, *s);

  s->Reset();
  EXPECT_EQ(*s, Span());
  // Equality ignores capacity, so this is checked apart: Reset gives the storage back and does not
  // just clear the vectors.
  EXPECT_EQ(s->Events.capacity(), 0u);
  EXPECT_EQ(s->Attributes.capacity(), 0u);
  EXPECT_TRUE(s->TraceId.IsEmpty());
  EXPECT_EQ(s->Status, Status());
}

TEST(TraceRecordsTest, DescriptorPaths) {
  struct Case {
    protort::DescriptorRef ref;
    std::vector<int> path;
  };
  // The first index is the place in the file, a second one the place within Span. {3, 0} is also
  // the path of SpanKind, since nested records and enumerations are counted separately.
  const Case cases[] = {
      {TracesData().Descriptor(), {0}},
      {ResourceSpans().Descriptor(), {1}},
      {InstrumentationLibrarySpans().Descriptor(), {2}},
      {Span().Descriptor(), {3}},
      {Span_Event().Descriptor(), {3, 0}},
      {Span_Link().Descriptor(), {3, 1}},
      {Status().Descriptor(), {4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.ref.path, c.path);
    EXPECT_EQ(c.ref.bytes.data(), File().compressed_descriptor().data());
  }
}

// Fields are looked up by schema name or by JSON name, as in span_id and parentSpanId. Identifiers
// count as bytes, enumerations and uint32 travel as varints, and times take eight fixed bytes.
TEST(TraceRecordsTest, FieldPropertiesForTheCodecs) {
  using protort::Type;
  using protort::WireType;
  struct Case {
    const protort::RecordInfo& record;
    std::string_view field;
    int32_t number;
    Type type;
    WireType wire;
  };
  const Case cases[] = {
      {Span::ProtoInfo(), "trace_state", 3, Type::kString, WireType::kBytes},
      {Span::ProtoInfo(), "parentSpanId", 4, Type::kBytes, WireType::kBytes},
      {Span::ProtoInfo(), "kind", 6, Type::kEnum, WireType::kVarint},
      {Span::ProtoInfo(), "start_time_unix_nano", 7, Type::kFixed64, WireType::kFixed64},
      {Span::ProtoInfo(), "droppedEventsCount", 12, Type::kUint32, WireType::kVarint},
      {Span::ProtoInfo(), "status", 15, Type::kMessage, WireType::kBytes},
      {Span_Event::ProtoInfo(), "time_unix_nano", 1, Type::kFixed64, WireType::kFixed64},
      {Span_Link::ProtoInfo(), "span_id", 2, Type::kBytes, WireType::kBytes},
      {Status::ProtoInfo(), "message", 2, Type::kString, WireType::kBytes},
      {Status::ProtoInfo(), "code", 3, Type::kEnum, WireType::kVarint},
  };
  for (const Case& c : cases) {
    const protort::FieldInfo* f = c.record.FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->number, c.number) << c.field;
    EXPECT_EQ(f->type, c.type) << c.field;
    EXPECT_EQ(f->wire_type(), c.wire) << c.field;
  }
  EXPECT_EQ(Status::ProtoInfo().FieldByNumber(1), nullptr) << "reserved";
  EXPECT_EQ(Span::ProtoInfo().FindField("kind")->enumeration().full_name,
            "ambrel.proto.trace.v1.Span_SpanKind");
  EXPECT_EQ(Status::ProtoInfo().FindField("code")->enumeration().full_name,
            "ambrel.proto.trace.v1.Status_StatusCode");
  // An identifier's plain type is bytes, so custom_type carries its C++ class, matching
  // kCustomType.
  EXPECT_EQ(Span::ProtoInfo().FindField("parent_span_id")->custom_type, "ambrel::data::SpanID");
  EXPECT_EQ(Span_Link::ProtoInfo().FindField("traceId")->custom_type, "ambrel::data::TraceID");
  // The address is compared: a list field leads to the very table of its element record.
  EXPECT_EQ(&Span::ProtoInfo().FindField("events")->record(), &Span_Event::ProtoInfo());
}

TEST(TraceRecordsTest, CodecErrors) {
  EXPECT_EQ(ErrInvalidLengthTrace().message(), "proto: negative length found during unmarshaling");
  EXPECT_EQ(ErrIntOverflowTrace().message(), "proto: integer overflow");
  EXPECT_EQ(ErrUnexpectedEndOfGroupTrace().message(), "proto: unexpected end of group");
  EXPECT_EQ(ErrUnexpectedEndOfGroupTrace(), ErrUnexpectedEndOfGroupTrace()) << "made once";
  // Trace and common have separate error values, so an overflow in one reader is not taken for one
  // in the other.
  EXPECT_NE(ErrIntOverflowTrace(), common::v1::ErrIntOverflowCommon());
}

}  // namespace
}  // namespace ambrel::proto::trace::v1
