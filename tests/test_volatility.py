"""Volatility estimators: contract harness plus the behaviours of each class."""
import math
from array import array

import numpy as np
import pytest

from brenzo import (
    ATR,
    NATR,
    BipowerVariation,
    ChaikinVolatility,
    EwmaVolatility,
    Garch11,
    GarmanKlassVolatility,
    HistoricalVolatility,
    JumpIndicator,
    MassIndex,
    ParkinsonVolatility,
    RealizedVolatility,
    RogersSatchellVolatility,
    RVIVolatility,
    StdDev,
    TrueRange,
    UlcerIndex,
    VolatilityCone,
    VolatilityOfVolatility,
    VolatilityRatio,
    YangZhangVolatility,
)
from harness import Case, bits, contract_tests, random_candles, ulps

HL = ("high", "low")
HLC = ("high", "low", "close")
OHLC = ("open", "high", "low", "close")

CASES = [
    Case("ATR(1)", lambda: ATR(1), kind="candle", fast_ulps=32),
    Case("ATR(14)", lambda: ATR(14), kind="candle", fast_ulps=32),
    Case("TrueRange", lambda: TrueRange(), kind="candle"),
    Case("NATR(14)", lambda: NATR(14), kind="candle"),
    Case("VolatilityRatio(5)", lambda: VolatilityRatio(5), kind="candle"),
    Case("ChaikinVolatility", lambda: ChaikinVolatility(), kind="candle", columns=HL),
    Case("MassIndex", lambda: MassIndex(), kind="candle", columns=HL),
    Case("RVIVolatility(10)", lambda: RVIVolatility(10)),
    Case("Parkinson(7)", lambda: ParkinsonVolatility(7, 252), kind="candle", columns=HL),
    Case("GarmanKlass(7)", lambda: GarmanKlassVolatility(7, 252), kind="candle", columns=OHLC),
    Case("RogersSatchell(7)", lambda: RogersSatchellVolatility(7, 252), kind="candle", columns=OHLC),
    Case("YangZhang(7)", lambda: YangZhangVolatility(7, 252), kind="candle", columns=OHLC),
    Case("StdDev(1)", lambda: StdDev(1)),
    Case("StdDev(20)", lambda: StdDev(20)),
    Case("HistoricalVolatility", lambda: HistoricalVolatility(10, 252)),
    Case("RealizedVolatility(1)", lambda: RealizedVolatility(1)),
    Case("RealizedVolatility(9)", lambda: RealizedVolatility(9)),
    Case("BipowerVariation(9)", lambda: BipowerVariation(9)),
    Case("JumpIndicator", lambda: JumpIndicator(5, 1.0)),
    Case("EwmaVolatility", lambda: EwmaVolatility(0.9)),
    Case("Garch11", lambda: Garch11()),
    Case("VolatilityOfVolatility", lambda: VolatilityOfVolatility(5, 4)),
    Case("UlcerIndex(14)", lambda: UlcerIndex(14)),
    Case("VolatilityCone", lambda: VolatilityCone(5, 7), kind="candle", width=5),
]

globals().update(contract_tests(CASES))
