#include "Answers5010.h"

namespace clearinghouse_sim {

ReplyControl ReplyFor(const InterchangeReview& review, long control_number) {
  ReplyControl reply;
  reply.number = control_number;
  reply.date = review.group.date.size() == 8 ? review.group.date : "20260105";
  reply.time = review.group.time.size() >= 4 ? review.group.time.substr(0, 4) : "1410";
  return reply;
}

std::string AnswerMessage(const std::vector<std::string>& segments, const ReplyControl& reply,
                          const std::string& account) {
  halcyra::connector::envelope::QvlEnvelope envelope;
  WriteX12Message(envelope, segments, ControlNumberText(reply.number), account,
                  reply.date + " " + reply.time.substr(0, 2) + ":" + reply.time.substr(2) + ":00");
  return envelope.EnvelopeXML();
}

InterchangeHeader ReplyInterchange(const InterchangeReview& review, const ReplyControl& reply) {
  const InterchangeHeader& submitted = review.interchange;
  InterchangeHeader header;
  header.edition = X12Edition::k5010;
  header.sender_qualifier = CleanX12Value(submitted.receiver_qualifier);
  header.sender_id = CleanX12Value(submitted.receiver_id);
  header.receiver_qualifier = CleanX12Value(submitted.sender_qualifier);
  header.receiver_id = CleanX12Value(submitted.sender_id);
  header.date = reply.date.substr(2);
  header.time = reply.time;
  header.control = ControlNumberText(reply.number);
  header.usage = CleanX12Value(submitted.usage);
  return header;
}

GroupHeader ReplyGroup(const InterchangeReview& review, const ReplyControl& reply,
                       const std::string& functional_id, const std::string& version) {
  return {functional_id,
          CleanX12Value(review.group.receiver),
          CleanX12Value(review.group.sender),
          reply.date,
          reply.time,
          std::to_string(reply.number),
          version};
}

std::string Segment(const std::vector<std::string>& elements) {
  std::size_t used = elements.size();
  while (used > 1 && elements[used - 1].empty()) --used;
  std::string text = elements[0];
  for (std::size_t i = 1; i < used; ++i) text += "*" + elements[i];
  return text;
}

std::vector<std::string> Ta1Interchange(const InterchangeReview& review,
                                        const ReplyControl& reply) {
  const InterchangeHeader header = ReplyInterchange(review, reply);
  const bool accepted = review.InterchangeAccepted();
  return {IsaSegment(header),
          Segment({"TA1", CleanX12Value(review.control_number),
                   CleanX12Value(review.interchange.date), CleanX12Value(review.interchange.time),
                   accepted ? "A" : "R", accepted ? "000" : "022"}),
          IeaSegment(header, 0)};
}

}  // namespace clearinghouse_sim
