// The reader of PAID.KES on any file contents: every line is either a payment or kept as it
// stands, and a payment written back reads as the same payment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "items/owner_payments.h"

namespace {

bool Same(const OwnerPayment& a, const OwnerPayment& b) {
    return a.callsign == b.callsign && a.name == b.name && a.paid == b.paid && a.date == b.date &&
           a.time == b.time && a.till == b.till;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PutFile(std::string(kPaidFileName), data, size);
    const PaidList list = ReadPaidList(fuzz::InputDirectory());
    if (list.unreadable.size() != list.kept.size()) std::abort();
    for (const OwnerPayment& payment : list.payments) {
        const auto again = ParsePaymentLine(PaymentLine(payment));
        if (!again || !Same(*again, payment)) std::abort();
    }
    return 0;
}
