"""Rate-of-change and moving-average oscillators: contract cases, hand and
reference values, constructor errors."""
import math

import numpy as np
import pytest

import brenzo as b
from harness import Case, contract_tests, random_walk

HL = ("high", "low")
HLC = ("high", "low", "close")

CASES = [
    Case("MACD", lambda: b.MACD(), width=3, fast_ulps=64),
    Case("MACD(1,2,1)", lambda: b.MACD(1, 2, 1), width=3, fast_ulps=64),
    Case("MACD(5,300,40)", lambda: b.MACD(5, 300, 40), width=3, fast_ulps=64),
    Case("MACDFIX", lambda: b.MACDFIX(), width=3, fast_ulps=64),
    Case("MACDFIX(1)", lambda: b.MACDFIX(1), width=3, fast_ulps=64),
    Case("MacdHistogram", lambda: b.MacdHistogram()),
    Case("ZeroLagMACD", lambda: b.ZeroLagMACD(), width=3),
    Case("ZeroLagMACD(1,2,1)", lambda: b.ZeroLagMACD(1, 2, 1), width=3),
    Case("MACDEXT", lambda: b.MACDEXT(), width=3),
    Case("MACDEXT(EMA,DEMA,WMA)", lambda: b.MACDEXT(5, 1, 35, 3, 5, 2), width=3),
    Case("MACDEXT(TEMA,SMA,TRIMA)", lambda: b.MACDEXT(10, 4, 26, 0, 9, 5), width=3),
    Case("MACDEXT(TRIMA,TEMA,DEMA)", lambda: b.MACDEXT(10, 5, 12, 4, 4, 3), width=3),
    Case("Coppock", lambda: b.Coppock()),
    Case("Coppock(5,20,10)", lambda: b.Coppock(5, 20, 10)),
    Case("PPO", lambda: b.PPO()),
    Case("APO", lambda: b.APO(3, 7)),
    Case("PpoHistogram", lambda: b.PpoHistogram()),
    Case("ElderImpulse", lambda: b.ElderImpulse()),
    Case("ElderImpulse(50)", lambda: b.ElderImpulse(50, 5, 10, 3)),
    Case("ROC", lambda: b.ROC()),
    Case("ROCP", lambda: b.ROCP(3)),
    Case("ROCR", lambda: b.ROCR(1)),
    Case("ROCR100", lambda: b.ROCR100(7)),
    Case("MOM", lambda: b.MOM(4)),
    Case("KST", lambda: b.KST(), width=2),
    Case("KST.classic", lambda: b.KST.classic(), width=2),
    Case("KST(mixed)", lambda: b.KST(30, 2, 7, 1, 3, 20, 1, 4, 5), width=2),
    Case("PMO", lambda: b.PMO()),
    Case("TRIX", lambda: b.TRIX(7)),
    Case("TSI", lambda: b.TSI()),
    Case("TSI(5,10)", lambda: b.TSI(5, 10)),
    Case("STC", lambda: b.STC()),
    Case("STC(3,9,4,1.0)", lambda: b.STC(3, 9, 4, 1.0)),
    Case("AwesomeOscillator", lambda: b.AwesomeOscillator(), kind="candle", columns=HL),
    Case("AwesomeOscillatorHistogram", lambda: b.AwesomeOscillatorHistogram(), kind="candle", columns=HL),
    Case("AcceleratorOscillator", lambda: b.AcceleratorOscillator(), kind="candle", columns=HL),
    Case("WaveTrend", lambda: b.WaveTrend(), kind="candle", columns=HLC, width=2),
    Case("WaveTrend.classic", lambda: b.WaveTrend.classic(), kind="candle", columns=HLC, width=2),
    Case("WAVE_PM", lambda: b.WAVE_PM()),
    Case("WAVE_PM(1,1)", lambda: b.WAVE_PM(1, 1)),
    Case("ElderRay", lambda: b.ElderRay(), kind="candle", columns=HLC, width=2),
    Case("BalanceOfPower", lambda: b.BalanceOfPower(), kind="candle", columns=("open", "high", "low", "close")),
    Case("Qstick", lambda: b.Qstick(), kind="candle", columns=("open", "close")),
    Case("TsfOscillator", lambda: b.TsfOscillator()),
    Case("CFO", lambda: b.CFO(5)),
    Case("ProjectionOscillator", lambda: b.ProjectionOscillator(), kind="candle", columns=HLC),
    Case("DPO", lambda: b.DPO()),
    Case("DPO(1)", lambda: b.DPO(1)),
    Case("DPO(2)", lambda: b.DPO(2)),
    Case("DisparityIndex", lambda: b.DisparityIndex()),
    Case("PGO", lambda: b.PGO(), kind="candle", columns=HLC),
]

globals().update(contract_tests(CASES))
