// Python classes of the order-book and trade measures.
#include <cstddef>
#include <vector>

#include "core/indicators/amihud_illiquidity.hpp"
#include "core/indicators/cumulative_volume_delta.hpp"
#include "core/indicators/depth_slope.hpp"
#include "core/indicators/effective_spread.hpp"
#include "core/indicators/footprint.hpp"
#include "core/indicators/kyles_lambda.hpp"
#include "core/indicators/microprice.hpp"
#include "core/indicators/order_book_imbalance_full.hpp"
#include "core/indicators/order_book_imbalance_top1.hpp"
#include "core/indicators/order_book_imbalance_top_n.hpp"
#include "core/indicators/order_flow_imbalance.hpp"
#include "core/indicators/pin.hpp"
#include "core/indicators/quoted_spread.hpp"
#include "core/indicators/realized_spread.hpp"
#include "core/indicators/roll_measure.hpp"
#include "core/indicators/signed_volume.hpp"
#include "core/indicators/trade_imbalance.hpp"
#include "core/indicators/trade_sign_autocorrelation.hpp"
#include "core/indicators/vpin.hpp"
#include "frame/columns.hpp"
#include "frame/declare.hpp"
#include "frame/matrix.hpp"
#include "frame/order_book.hpp"

namespace brenzo::py {

// ---- order-book snapshots ----

struct OrderBookImbalanceTop1Class : BookClass<core::OrderBookImbalanceTop1> {
    static constexpr const char* signature = "OrderBookImbalanceTop1()";
};
BRENZO_CLASS(OrderBookImbalanceTop1Class)

struct OrderBookImbalanceTopNClass : BookClass<core::OrderBookImbalanceTopN> {
    static constexpr const char* signature = "OrderBookImbalanceTopN(levels)";
    using Params = py::Params<usize>;
};
BRENZO_CLASS(OrderBookImbalanceTopNClass)

struct OrderBookImbalanceFullClass : BookClass<core::OrderBookImbalanceFull> {
    static constexpr const char* signature = "OrderBookImbalanceFull()";
};
BRENZO_CLASS(OrderBookImbalanceFullClass)

struct MicropriceClass : BookClass<core::Microprice> {
    static constexpr const char* signature = "Microprice()";
};
BRENZO_CLASS(MicropriceClass)

struct QuotedSpreadClass : BookClass<core::QuotedSpread> {
    static constexpr const char* signature = "QuotedSpread()";
};
BRENZO_CLASS(QuotedSpreadClass)

struct DepthSlopeClass : BookClass<core::DepthSlope> {
    static constexpr const char* signature = "DepthSlope()";
};
BRENZO_CLASS(DepthSlopeClass)

struct OrderFlowImbalanceClass : BookClass<core::OrderFlowImbalance> {
    static constexpr const char* signature = "OrderFlowImbalance(period)";
    using Params = py::Params<usize>;
};
BRENZO_CLASS(OrderFlowImbalanceClass)

// ---- trades ----

using Trades = Elements<Params<f64, f64, boolean>, "price", "size", "is_buy">;
using QuotedTrades = Elements<Params<f64, f64, boolean, f64>, "price", "size", "is_buy", "mid">;

struct SignedVolumeClass {
    using State = core::SignedVolume;
    static constexpr const char* signature = "SignedVolume()";
    using Inputs = Trades;
};
BRENZO_CLASS(SignedVolumeClass)

struct CumulativeVolumeDeltaClass {
    using State = core::CumulativeVolumeDelta;
    static constexpr const char* signature = "CumulativeVolumeDelta()";
    using Inputs = Trades;
};
BRENZO_CLASS(CumulativeVolumeDeltaClass)

struct TradeImbalanceClass {
    using State = core::TradeImbalance;
    static constexpr const char* signature = "TradeImbalance(window)";
    using Params = py::Params<usize>;
    using Inputs = Trades;
};
BRENZO_CLASS(TradeImbalanceClass)

struct TradeSignAutocorrelationClass {
    using State = core::TradeSignAutocorrelation;
    static constexpr const char* signature = "TradeSignAutocorrelation(period)";
    using Params = py::Params<usize>;
    using Inputs = Trades;
};
BRENZO_CLASS(TradeSignAutocorrelationClass)

struct PinClass {
    using State = core::Pin;
    static constexpr const char* signature = "Pin(window)";
    static constexpr const char* name_text = "PIN";
    using Params = py::Params<usize>;
    using Inputs = Trades;
};
BRENZO_CLASS(PinClass)

struct VpinClass {
    using State = core::Vpin;
    static constexpr const char* signature = "Vpin(bucket_volume, num_buckets)";
    using Params = py::Params<f64, usize>;
    using Inputs = Trades;
};
BRENZO_CLASS(VpinClass)

struct AmihudIlliquidityClass {
    using State = core::AmihudIlliquidity;
    static constexpr const char* signature = "AmihudIlliquidity(period)";
    using Params = py::Params<usize>;
    using Inputs = Trades;
};
BRENZO_CLASS(AmihudIlliquidityClass)

struct RollMeasureClass {
    using State = core::RollMeasure;
    static constexpr const char* signature = "RollMeasure(period)";
    using Params = py::Params<usize>;
    using Inputs = Trades;
};
BRENZO_CLASS(RollMeasureClass)

struct EffectiveSpreadClass {
    using State = core::EffectiveSpread;
    static constexpr const char* signature = "EffectiveSpread()";
    using Inputs = QuotedTrades;
};
BRENZO_CLASS(EffectiveSpreadClass)

struct RealizedSpreadClass {
    using State = core::RealizedSpread;
    static constexpr const char* signature = "RealizedSpread(horizon)";
    using Params = py::Params<usize>;
    using Inputs = QuotedTrades;
};
BRENZO_CLASS(RealizedSpreadClass)

struct KylesLambdaClass {
    using State = core::KylesLambda;
    static constexpr const char* signature = "KylesLambda(window)";
    using Params = py::Params<usize>;
    using Inputs = QuotedTrades;
};
BRENZO_CLASS(KylesLambdaClass)

// Every trade answers the whole table as a Matrix (level price, sell volume,
// buy volume); batch answers a list of them, one per trade.
struct FootprintClass {
    using State = core::Footprint;
    static constexpr const char* signature = "Footprint(tick_size)";
    using Params = py::Params<f64>;
    using Inputs = Trades;

    static Ref update(State& s, double price, double size, bool is_buy) {
        core::Table t = unwrap(s.update(price, size, is_buy));
        return Ref(matrix_new(t.data, t.rows, t.cols));
    }
    static PyObject* batch_objects(State& s, PyObject* const* slots, const Signature& sig, bool) {
        const std::vector<double> price = extract_items(slots[0], sig.names[0].c_str());
        const std::vector<double> size = extract_items(slots[1], sig.names[1].c_str());
        const std::vector<bool> is_buy = extract_flags(slots[2], sig.names[2].c_str());
        if (size.size() != price.size() || is_buy.size() != price.size())
            raise(PyExc_ValueError, Trades::unequal.c_str());
        Ref tables = check(PyList_New(0));
        for (std::size_t i = 0; i < price.size(); ++i) {
            Ref m = update(s, price[i], size[i], is_buy[i]);
            if (PyList_Append(tables.get(), m.get()) < 0) throw_pending();
        }
        return tables.release();
    }
};
BRENZO_CLASS(FootprintClass)

}  // namespace brenzo::py
