"""The models of the machine list and their table content."""

from tables import T, Par, E, R, Group, MD, ref
from faults import F
import drive
from monitor import S, W, bitfield, status_entries, signal_entries, FAST, MID, SLOW, LINK, R_FAST, R_MID, R_SLOW

# Machine-list model codes (identification word) and kinds.
KIND_DRIVE, KIND_RECTIFIER, KIND_DCDC, KIND_SVG = 0, 1, 2, 3

DRIVE_FAULTS = ["none", "oc_acc", "oc_dec", "oc_run", "ov_acc", "ov_dec", "ov_run", "uv",
                "ol_motor", "ol_drive", "spi", "spo", "oh_rec", "oh_inv", "ef", "ce", "ite",
                "te", "eep", "pide", "bce", "end", "ll", "gf", "sc", "pce", "upe", "dne",
                "eth", "pg", "dev", "osp", "ohm", "ptc", "fan", "sto", "pof", "cpu", "ver",
                "buf", "cbc", "rate", "oc_hw", "tol", "ai", "swm", "olb", "stall", "ube", "ibe"]


def coded(keys, start=0):
    return [(start + i, F[k]) for i, k in enumerate(keys)]


def alarm_entries(codes):
    return [(code, f[0], f[1], f[2], f[3]) for code, f in codes]


def drive_status(extra_eth=True):
    items = [
        S(T("Output frequency", "输出频率"), "Hz", 100, FAST, R_FAST, 1),
        S(T("Set frequency", "设定频率"), "Hz", 100, FAST, R_FAST, 1),
        S(T("Output current", "输出电流"), "A", 10, FAST, R_FAST, 1),
        S(T("Output voltage", "输出电压"), "V", 1, FAST, R_FAST, 1),
        S(T("DC bus voltage", "母线电压"), "V", 10, FAST, R_FAST, 1),
        S(T("Motor speed", "电机转速"), "rpm", 1, FAST, R_FAST),
        S(T("Output torque", "输出转矩"), "%", -10, FAST, R_FAST, 1),
        S(T("Output power", "输出功率"), "kW", -10, FAST, R_FAST),
        S(T("Drive status word", "变频器状态字"), "-", 1, FAST, R_FAST, 1),
        S(T("Fault code", "故障代码"), "-", 1, FAST, R_FAST),
        S(T("Heatsink temperature", "散热器温度"), "°C", -10, MID, R_MID, 1),
        S(T("Input terminal state", "输入端子状态"), "-", 1, MID, R_MID),
        S(T("Output terminal state", "输出端子状态"), "-", 1, MID, R_MID),
        S(T("AI1 voltage", "AI1电压"), "V", 100, MID, R_MID),
        S(T("AI2 value", "AI2输入值"), "%", 10, MID, R_MID),
        S(T("PID reference", "PID给定"), "%", 10, MID, R_MID),
        S(T("PID feedback", "PID反馈"), "%", 10, MID, R_MID),
        S(T("Pulse input frequency", "脉冲输入频率"), "kHz", 100, MID, R_MID),
        S(T("Motor temperature", "电机温度"), "°C", -1, MID, R_MID),
        S(T("Encoder speed", "编码器转速"), "rpm", -1, MID, R_MID),
        S(T("Accumulated running time", "累计运行时间"), "h", 1, SLOW, R_SLOW),
        S(T("Accumulated power-on time", "累计上电时间"), "h", 1, SLOW, R_SLOW),
        S(T("Accumulated energy", "累计耗电量"), "kWh", 1, SLOW, R_SLOW),
        S(T("Running time of this run", "本次运行时间"), "min", 1, SLOW, R_SLOW),
        S(T("RS485 frame errors", "RS485错误帧数"), "-", 1, LINK, R_SLOW, 0, "S"),
    ]
    if extra_eth:
        items.append(S(T("Ethernet frames lost", "以太网丢包数"), "-", 1, LINK, R_SLOW, 0, "E"))
    return status_entries(items)


DRIVE_STATUS_BITS = [("running", "运行中"), ("reverse", "反转"), ("ready", "就绪"), ("fault", "故障"),
                     ("alarm", "报警"), ("jog", "点动"), ("frequency reached", "频率到达"),
                     ("current limit", "电流限幅"), ("voltage limit", "电压限幅"),
                     ("DC braking", "直流制动"), ("speed tracking", "转速追踪"),
                     ("remote control", "远程控制"), ("accelerating", "加速中"),
                     ("decelerating", "减速中"), ("zero speed", "零速"), ("motor 2 selected", "电机2选中")]


DRIVE_ALARM_BITS = [("motor overload pre-alarm", "电机过载预报警"), ("drive overload pre-alarm", "变频器过载预报警"),
                    ("heatsink temperature high", "散热器温度高"), ("motor temperature high", "电机温度高"),
                    ("current limit active", "电流限幅中"), ("overvoltage stall active", "过压失速中"),
                    ("DC bus low", "母线电压低"), ("load loss", "掉载"), ("PID feedback low", "PID反馈偏低"),
                    ("communication time-out", "通讯超时"), ("encoder signal weak", "编码器信号弱"),
                    ("fan alarm", "风扇报警"), ("analog input below minimum", "模拟量输入低于下限"),
                    ("running time reached", "运行时间到达"), ("power-on time reached", "上电时间到达"),
                    ("STO input open", "STO输入断开")]


def drive_signals(fmax, eth=False, mg=17):
    """Oscilloscope signals of a drive; mg is the monitoring group."""
    m = lambda n: ref(mg, n)
    fm = int(fmax * 100)
    items = [
        W(T("Output frequency", "输出频率"), "Hz", 100, 0, "-", m(1), fm, 0, 100),
        W(T("Ramp reference frequency", "斜坡给定频率"), "Hz", 100, 0, "-", m(2), fm, 0, 100),
        W(T("Output current", "输出电流"), "A", 1, 2, ref(2, 3), m(4), 8192, 0, 10),
        W(T("Phase U current", "U相电流"), "A", -1, 6, ref(2, 3), m(4), 8192, -8192, 10),
        W(T("Phase V current", "V相电流"), "A", -1, 6, ref(2, 3), m(4), 8192, -8192, 10),
        W(T("DC bus voltage", "母线电压"), "V", 1, 1, "1000", m(8), 4096, 0, 10),
        W(T("Output voltage", "输出电压"), "V", 1, 4, ref(2, 2), m(3), 16384, 0, 1),
        W(T("Torque reference", "转矩给定"), "%", -1, 3, "100", ref(3, 9), 16384, -16384, 10),
        W(T("Torque feedback", "转矩反馈"), "%", -1, 3, "100", m(7), 16384, -16384, 10),
        W(T("Speed feedback", "速度反馈"), "rpm", -1, 5, ref(2, 5), m(5), 32767, -32767, 1),
        W(T("Output power", "输出功率"), "kW", -1, 2, "%s %s*0.001 %s*1.732" % (ref(2, 1), ref(2, 2), ref(2, 3)), m(6), 8192, -8192, 10),
        W(T("Flux current Id", "励磁电流Id"), "A", -1, 2, ref(2, 10), ref(2, 10), 8192, -8192, 10),
        W(T("Torque current Iq", "转矩电流Iq"), "A", -1, 2, ref(2, 3), m(4), 8192, -8192, 10),
        W(T("AI1 voltage", "AI1电压"), "V", 100, 0, "-", m(11), 1000, 0, 100),
        W(T("PID feedback", "PID反馈"), "%", 10, 0, "-", m(15), 1000, 0, 10),
        W(T("Heatsink temperature", "散热器温度"), "°C", -10, 0, "-", m(16), 1000, -200, 10),
    ]
    if eth:
        items += [
            W(T("Phase W current", "W相电流"), "A", -1, 6, ref(2, 3), m(4), 8192, -8192, 10),
            W(T("Voltage reference Ud", "电压给定Ud"), "V", -1, 4, ref(2, 2), m(3), 16384, -16384, 1),
            W(T("Voltage reference Uq", "电压给定Uq"), "V", -1, 4, "%s*1.0" % ref(2, 2), m(3), 16384, -16384, 1),
        ]
    items += bitfield(T("Drive status word", "变频器状态字"), m(24), DRIVE_STATUS_BITS)
    items += bitfield(T("Alarm word", "报警字"), m(26), DRIVE_ALARM_BITS, kind=2)
    return signal_entries(items)


def vx410(pro=False):
    v = {"fmax": 50.00, "fmax_hi": 650.00 if pro else 600.00, "carrier_lo": 1.0, "carrier_hi": 16.0 if pro else 15.0,
         "di": 10 if pro else 8}
    faults = coded(DRIVE_FAULTS)
    groups = drive.drive_groups(v, faults)
    special = (T(": quick commissioning", "：快速调试"), drive.quick_set(groups, drive.QUICK))
    return {
        "groups": groups, "special": special, "status": drive_status(),
        "alarms": alarm_entries(faults),
        "com": drive_signals(50.0), "eth": drive_signals(50.0, eth=True),
    }


def rta180():
    v = {"fmax": 50.00, "fmax_hi": 320.00, "carrier_lo": 2.0, "carrier_hi": 12.0, "di": 8, "hoist": True}
    faults = coded(DRIVE_FAULTS + ["brk", "ovl_load"])
    groups = drive.drive_groups(v, faults)
    special = (T(": hoist commissioning", "：起升调试"), drive.quick_set(groups, drive.QUICK + [(22, 0), (22, 1), (22, 4), (22, 10)]))
    return {
        "groups": groups, "special": special, "status": drive_status(),
        "alarms": alarm_entries(faults),
        "com": drive_signals(50.0), "eth": drive_signals(50.0, eth=True),
    }


def vx7100():
    import mv
    return mv.content()


def vx620rectifier():
    import gridmodels
    return gridmodels.rect_content()


def evarg():
    import gridmodels
    return gridmodels.svg_content()


SMALL_DRIVE_GROUPS = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17}


def small_drive(fmax_hi=600.00, di=6, carrier=(1.0, 15.0), factory=False, eth=True, units=0):
    """The function codes a small drive needs to be added to a project and polled."""
    def build():
        v = {"fmax": 50.00, "fmax_hi": fmax_hi, "carrier_lo": carrier[0], "carrier_hi": carrier[1], "di": di}
        faults = coded([k for k in DRIVE_FAULTS[:40] if eth or k != "eth"])
        keep = SMALL_DRIVE_GROUPS | ({28} if factory else set()) | ({23} if eth else set())
        groups = [g for g in drive.drive_groups(v, faults) if g.num in keep]
        if units:
            import grid
            groups.insert(-1 if factory else len(groups), grid.g_units(24, units))
        return {"groups": groups, "status": drive_status(eth), "alarms": alarm_entries(faults),
                "com": drive_signals(50.0)}
    return build


def small_rectifier():
    import gridmodels, grid
    faults = grid.coded(grid.GRID_FAULTS)
    return {"groups": grid.grid_groups(faults, full=False), "status": gridmodels.grid_status(),
            "alarms": gridmodels.alarm_entries(faults), "com": gridmodels.grid_signals()}


def dcdc():
    import gridmodels, grid
    from monitor import S, status_entries, FAST, MID, SLOW, LINK, R_FAST, R_MID, R_SLOW
    faults = grid.coded(grid.DCDC_FAULTS)
    status = status_entries([
        S(T("Input voltage", "输入电压"), "V", 1, FAST, R_FAST, 1),
        S(T("Output voltage", "输出电压"), "V", 1, FAST, R_FAST, 1),
        S(T("Output current", "输出电流"), "A", -10, FAST, R_FAST, 1),
        S(T("Output power", "输出功率"), "kW", -10, FAST, R_FAST, 1),
        S(T("Status word", "状态字"), "-", 1, FAST, R_FAST, 1),
        S(T("Fault code", "故障代码"), "-", 1, FAST, R_FAST),
        S(T("Heatsink temperature", "散热器温度"), "°C", -10, MID, R_MID, 1),
        S(T("Battery temperature", "电池温度"), "°C", -1, MID, R_MID),
        S(T("Insulation resistance", "绝缘电阻"), "kΩ", 1, MID, R_MID),
        S(T("Charged energy", "充电电量"), "kWh", 1, SLOW, R_SLOW),
        S(T("Discharged energy", "放电电量"), "kWh", 1, SLOW, R_SLOW),
        S(T("Accumulated running time", "累计运行时间"), "h", 1, SLOW, R_SLOW),
    ])
    return {"groups": grid.dcdc_groups(faults), "status": status, "alarms": gridmodels.alarm_entries(faults)}


# name, model code, kind, builder, machine-list data
MODELS = [
    ("VX410", 266, KIND_DRIVE, vx410, {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V2.30"}),
    ("RTA180", 6, KIND_DRIVE, rta180, {"fault": (9, 0), "record": (9, 3), "count": 7, "refused": 5, "version": "V3.05"}),
    ("VX7100", 200, KIND_DRIVE, vx7100, {"fault": (26, 0), "record": (27, 0), "count": 10, "words": 6, "bits": True,
                                         "hex": True, "password": (29, 0), "startup": (29, 1), "units": 12, "version": "V1.20"}),
    ("eVARG", 100, KIND_SVG, evarg, {"fault": (26, 0), "record": (27, 0), "count": 8, "words": 6, "bits": True,
                                     "startup": (7, 4), "units": 16, "version": "V1.10"}),
    ("VX620RECTIFIER", 270, KIND_RECTIFIER, vx620rectifier, {"fault": (9, 0), "record": (9, 3), "count": 9, "startup": (7, 4),
                                                             "units": 4, "version": "V2.00"}),
    ("RTA150", 1, KIND_DRIVE, small_drive(400.00, 6, eth=False), {"fault": (9, 0), "record": (9, 3), "count": 7, "refused": 5, "version": "V1.08"}),
    ("RTA170A", 2, KIND_DRIVE, small_drive(600.00, 8), {"fault": (9, 0), "record": (9, 3), "count": 7, "refused": 5, "version": "V2.02"}),
    ("RTA150A", 7, KIND_DRIVE, small_drive(400.00, 6, factory=True), {"fault": (9, 0), "record": (9, 3), "count": 7, "refused": 5, "version": "V2.10"}),
    ("RTA150ARECTIFIER", 8, KIND_RECTIFIER, small_rectifier, {"fault": (9, 0), "record": (9, 3), "count": 7, "startup": (7, 4), "refused": 5, "version": "V2.10"}),
    ("RTC150", 257, KIND_DRIVE, small_drive(600.00, 8), {"fault": (9, 0), "record": (9, 3), "count": 7, "refused": 5, "version": "V1.30"}),
    ("VX310A", 263, KIND_DRIVE, small_drive(600.00, 6), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.12"}),
    ("RTB150A", 514, KIND_DRIVE, small_drive(400.00, 6), {"fault": (9, 0), "record": (9, 3), "count": 7, "refused": 5, "version": "V1.05"}),
    ("VX47", 265, KIND_DRIVE, small_drive(600.00, 7), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.40"}),
    ("VX210", 267, KIND_DRIVE, small_drive(400.00, 5, (2.0, 16.0), eth=False), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.21"}),
    ("VX310", 268, KIND_DRIVE, small_drive(600.00, 6), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.33"}),
    ("VX12", 269, KIND_DRIVE, small_drive(400.00, 4, (2.0, 16.0), eth=False), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.02"}),
    ("VX620", 271, KIND_DRIVE, small_drive(600.00, 8, (1.0, 8.0), factory=True, units=4), {"fault": (9, 0), "record": (9, 3), "count": 7, "units": 4, "version": "V2.00"}),
    ("VX4100", 272, KIND_DRIVE, small_drive(600.00, 8, (1.0, 8.0), factory=True), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.50"}),
    ("VX620DCDC", 288, KIND_DCDC, dcdc, {"fault": (9, 0), "record": (9, 3), "count": 4, "startup": (7, 4), "version": "V1.00"}),
    ("VX47-58", 292, KIND_DRIVE, small_drive(600.00, 7), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.41"}),
    ("MQL310", -1, KIND_DRIVE, small_drive(120.00, 8, (2.0, 12.0)), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V1.00"}),
    ("VX410PRO", -1, KIND_DRIVE, lambda: vx410(pro=True), {"fault": (9, 0), "record": (9, 3), "count": 7, "version": "V3.00"}),
    ("VX4100RECTIFIER", -1, KIND_RECTIFIER, small_rectifier, {"fault": (9, 0), "record": (9, 3), "count": 8, "startup": (7, 4), "version": "V1.50"}),
]
