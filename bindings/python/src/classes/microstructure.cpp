// Python classes of the order-book and trade measures.
#include <cstddef>
#include <vector>

#include "core/indicators/microstructure/amihud_illiquidity.hpp"
#include "core/indicators/microstructure/cumulative_volume_delta.hpp"
#include "core/indicators/microstructure/depth_slope.hpp"
#include "core/indicators/microstructure/effective_spread.hpp"
#include "core/indicators/microstructure/footprint.hpp"
#include "core/indicators/microstructure/kyles_lambda.hpp"
#include "core/indicators/microstructure/microprice.hpp"
#include "core/indicators/microstructure/order_book_imbalance_full.hpp"
#include "core/indicators/microstructure/order_book_imbalance_top1.hpp"
#include "core/indicators/microstructure/order_book_imbalance_top_n.hpp"
#include "core/indicators/microstructure/order_flow_imbalance.hpp"
#include "core/indicators/microstructure/pin.hpp"
#include "core/indicators/microstructure/quoted_spread.hpp"
#include "core/indicators/microstructure/realized_spread.hpp"
#include "core/indicators/microstructure/roll_measure.hpp"
#include "core/indicators/microstructure/signed_volume.hpp"
#include "core/indicators/microstructure/trade_imbalance.hpp"
#include "core/indicators/microstructure/trade_sign_autocorrelation.hpp"
#include "core/indicators/microstructure/vpin.hpp"
#include "frame/columns.hpp"
#include "frame/declare.hpp"
#include "frame/matrix.hpp"
#include "frame/order_book.hpp"

namespace brenzo::py {

// ---- order-book snapshots ----

struct OrderBookImbalanceTop1Class : BookClass<core::OrderBookImbalanceTop1> {
    // The empty parentheses pair with the absence of a Params alias in this struct: the class
    // takes no constructor arguments. A class that gains an argument needs both the alias and the
    // name in this text.
    static constexpr auto options = declare("OrderBookImbalanceTop1()");
};
BRENZO_CLASS(OrderBookImbalanceTop1Class)

struct OrderBookImbalanceTopNClass : BookClass<core::OrderBookImbalanceTopN> {
    using Params = py::Params<usize>;
    // The one name in the parentheses pairs with the one usize in Params. There is no default, so
    // the number of levels has to be given by the caller.
    static constexpr auto options = declare("OrderBookImbalanceTopN(levels)");
};
BRENZO_CLASS(OrderBookImbalanceTopNClass)

struct OrderBookImbalanceFullClass : BookClass<core::OrderBookImbalanceFull> {
    static constexpr auto options = declare("OrderBookImbalanceFull()");
};
BRENZO_CLASS(OrderBookImbalanceFullClass)

struct MicropriceClass : BookClass<core::Microprice> {
    static constexpr auto options = declare("Microprice()");
};
BRENZO_CLASS(MicropriceClass)

struct QuotedSpreadClass : BookClass<core::QuotedSpread> {
    static constexpr auto options = declare("QuotedSpread()");
};
BRENZO_CLASS(QuotedSpreadClass)

struct DepthSlopeClass : BookClass<core::DepthSlope> {
    static constexpr auto options = declare("DepthSlope()");
};
BRENZO_CLASS(DepthSlopeClass)

struct OrderFlowImbalanceClass : BookClass<core::OrderFlowImbalance> {
    using Params = py::Params<usize>;
    // Like the top-N class this one pairs a single usize with a single name, here a period with no
    // default.
    static constexpr auto options = declare("OrderFlowImbalance(period)");
};
BRENZO_CLASS(OrderFlowImbalanceClass)

// ---- trades ----

using Trades = Elements<Params<f64, f64, boolean>, "price", "size", "is_buy">;
using QuotedTrades = Elements<Params<f64, f64, boolean, f64>, "price", "size", "is_buy", "mid">;

// Trades fixes the input order as price, size, is_buy, with two doubles followed by a flag. The
// struct has no Params, in keeping with the empty parentheses of its signature.
struct SignedVolumeClass {
    using State = core::SignedVolume;
    using Inputs = Trades;
    // C++ requires designated initialisers to follow the declaration order of the members in
    // Options, so a new field cannot be placed just anywhere in this list.
    static constexpr Options options{
        .signature = "SignedVolume()",
    };
};
BRENZO_CLASS(SignedVolumeClass)

struct CumulativeVolumeDeltaClass {
    using State = core::CumulativeVolumeDelta;
    using Inputs = Trades;
    static constexpr Options options{
        .signature = "CumulativeVolumeDelta()",
    };
};
BRENZO_CLASS(CumulativeVolumeDeltaClass)

struct TradeImbalanceClass {
    using State = core::TradeImbalance;
    using Params = py::Params<usize>;
    using Inputs = Trades;
    // The window has no default in the signature, so a caller must choose it.
    static constexpr Options options{
        .signature = "TradeImbalance(window)",
    };
};
BRENZO_CLASS(TradeImbalanceClass)

struct TradeSignAutocorrelationClass {
    using State = core::TradeSignAutocorrelation;
    using Params = py::Params<usize>;
    using Inputs = Trades;
    static constexpr Options options{
        .signature = "TradeSignAutocorrelation(period)",
    };
};
BRENZO_CLASS(TradeSignAutocorrelationClass)

struct PinClass {
    using State = core::Pin;
    using Params = py::Params<usize>;
    using Inputs = Trades;
    // The signature spells the class Pin while name_text spells it PIN, so the two strings differ
    // on purpose and a rename has to consider both.
    static constexpr Options options{
        .signature = "Pin(window)",
        .name_text = "PIN",
    };
};
BRENZO_CLASS(PinClass)

struct VpinClass {
    using State = core::Vpin;
    using Params = py::Params<f64, usize>;
    using Inputs = Trades;
    // Order matters because the two types differ: bucket_volume is the f64 and num_buckets the
    // usize. Vpin(500.0, 50) therefore means buckets of volume 500 and a count of 50.
    static constexpr Options options{
        .signature = "Vpin(bucket_volume, num_buckets)",
    };
};
BRENZO_CLASS(VpinClass)

struct AmihudIlliquidityClass {
    using State = core::AmihudIlliquidity;
    using Params = py::Params<usize>;
    using Inputs = Trades;
    static constexpr Options options{
        .signature = "AmihudIlliquidity(period)",
    };
};
BRENZO_CLASS(AmihudIlliquidityClass)

struct RollMeasureClass {
    using State = core::RollMeasure;
    using Params = py::Params<usize>;
    using Inputs = Trades;
    static constexpr Options options{
        .signature = "RollMeasure(period)",
    };
};
BRENZO_CLASS(RollMeasureClass)

struct EffectiveSpreadClass {
    using State = core::EffectiveSpread;
    using Inputs = QuotedTrades;
    // QuotedTrades adds mid as a fourth column after is_buy, so each trade has to come with a mid
    // price as well as its own price.
    static constexpr Options options{
        .signature = "EffectiveSpread()",
    };
};
BRENZO_CLASS(EffectiveSpreadClass)

struct RealizedSpreadClass {
    using State = core::RealizedSpread;
    using Params = py::Params<usize>;
    using Inputs = QuotedTrades;
    // The horizon is a constructor argument, whereas mid arrives with each trade through
    // QuotedTrades.
    static constexpr Options options{
        .signature = "RealizedSpread(horizon)",
    };
};
BRENZO_CLASS(RealizedSpreadClass)

struct KylesLambdaClass {
    using State = core::KylesLambda;
    using Params = py::Params<usize>;
    using Inputs = QuotedTrades;
    static constexpr Options options{
        .signature = "KylesLambda(window)",
    };
};
BRENZO_CLASS(KylesLambdaClass)

// Every trade answers the whole table as a Matrix (level price, sell volume,
// buy volume); batch answers a list of them, one per trade.
struct FootprintClass {
    using State = core::Footprint;
    using Params = py::Params<f64>;
    using Inputs = Trades;

    // Feeds one trade to the state and wraps the resulting table as a Python object. batch_objects
    // calls this same function for each row, so single and batch results are built in one way.
    static Ref update(State& s, double price, double size, bool is_buy) {
        core::Table t = unwrap(s.update(price, size, is_buy));
        // The shape is taken from the table itself, so the number of rows may differ from one
        // trade to the next.
        return Ref(matrix_new(t.data, t.rows, t.cols));
    }
    // Slots hold the three columns in Trades order, and sig.names uses the same indices. The
    // unnamed last flag is ignored, so its value has no effect on the result.
    static PyObject* batch_objects(State& s, PyObject* const* slots, const Signature& sig, bool) {
        const std::vector<double> price = extract_items(slots[0], sig.names[0].c_str());
        const std::vector<double> size = extract_items(slots[1], sig.names[1].c_str());
        const std::vector<bool> is_buy = extract_flags(slots[2], sig.names[2].c_str());
        // Lengths are compared before the first update, so a mismatch raises ValueError without
        // changing the state. With 3 prices, 3 sizes and 2 flags the second test fails and no
        // trade is applied. Past this point one index is valid for all three vectors.
        if (size.size() != price.size() || is_buy.size() != price.size())
            raise(PyExc_ValueError, Trades::unequal.c_str());
        // The list starts empty and grows by one per trade, so empty columns give an empty list
        // rather than an error.
        Ref tables = check(PyList_New(0));
        // Trades go into the same state in input order. If an update throws at index 2, trades 0
        // and 1 have already been applied to s, and the partly filled list is not returned.
        for (std::size_t i = 0; i < price.size(); ++i) {
            Ref m = update(s, price[i], size[i], is_buy[i]);
            // PyList_Append takes its own reference, so m can give up its reference at the end of
            // each pass. A negative result means that a Python exception is already set, and
            // throw_pending passes it on.
            if (PyList_Append(tables.get(), m.get()) < 0) throw_pending();
        }
        // Ownership moves to the caller here; release stops the local Ref from dropping the list
        // on return.
        return tables.release();
    }
    // Both hooks are set together because the result is a table for each trade: update returns one
    // Matrix and batch_objects a list of them.
    static constexpr Options options{
        .signature = "Footprint(tick_size)",
        .update = &update,
        .batch_objects = &batch_objects,
    };
};
BRENZO_CLASS(FootprintClass)

}  // namespace brenzo::py
