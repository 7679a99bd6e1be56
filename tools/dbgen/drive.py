"""Function codes of the variable-frequency drives (VX410, RTA180, VX7100 and the
smaller drives), built from one catalogue with per-model variations."""

from tables import Par, E, R, Group, T, MD, ref

ONOFF = [(0, "Disabled", "无效"), (1, "Enabled", "有效")]
NOYES = [(0, "No", "否"), (1, "Yes", "是")]
RUN_CMD = [(0, "Keypad", "操作面板"), (1, "Terminals", "端子"), (2, "Communication", "通讯")]
FREQ_SRC = [
    (0, "Digital setting (P00.06), kept at power-off", "数字设定（P00.06），掉电记忆"),
    (1, "AI1", "AI1"), (2, "AI2", "AI2"), (3, "Keypad potentiometer", "面板电位器"),
    (4, "Pulse input (X8)", "高速脉冲输入（X8）"), (5, "Multi-step speed", "多段速"),
    (6, "Simple PLC", "简易PLC"), (7, "PID", "PID"), (8, "Communication", "通讯给定"),
    (9, "Terminal UP/DOWN", "端子UP/DOWN")]
ACC_SEL = [(0, "Acc/dec time 1", "加减速时间1"), (1, "Acc/dec time 2", "加减速时间2"),
           (2, "Acc/dec time 3", "加减速时间3"), (3, "Acc/dec time 4", "加减速时间4")]

DI_FUNCS = [
    (0, "No function", "无功能"), (1, "Forward run (FWD)", "正转运行（FWD）"),
    (2, "Reverse run (REV)", "反转运行（REV）"), (3, "Three-wire run control", "三线式运行控制"),
    (4, "Forward jog", "正转点动"), (5, "Reverse jog", "反转点动"),
    (6, "Coast to stop", "自由停车"), (7, "Emergency stop", "紧急停车"),
    (8, "External fault input (normally open)", "外部故障常开输入"),
    (9, "Fault reset", "故障复位"), (10, "Run pause", "运行暂停"),
    (11, "External stop (terminal control only)", "外部停机（仅端子控制有效）"),
    (12, "Multi-step speed terminal 1", "多段速端子1"), (13, "Multi-step speed terminal 2", "多段速端子2"),
    (14, "Multi-step speed terminal 3", "多段速端子3"), (15, "Multi-step speed terminal 4", "多段速端子4"),
    (16, "Acc/dec time selection terminal 1", "加减速时间选择端子1"),
    (17, "Acc/dec time selection terminal 2", "加减速时间选择端子2"),
    (18, "Frequency UP", "频率递增（UP）"), (19, "Frequency DOWN", "频率递减（DOWN）"),
    (20, "Clear UP/DOWN setting", "UP/DOWN设定清零"),
    (21, "Switch main frequency source to digital setting", "主频率源切换为数字设定"),
    (22, "Switch run command to keypad", "运行命令切换至面板"),
    (23, "Switch run command to terminals", "运行命令切换至端子"),
    (24, "Acc/dec prohibited (hold frequency)", "加减速禁止（保持频率）"),
    (25, "PID pause", "PID暂停"), (26, "PID integral hold", "PID积分保持"),
    (27, "PID action direction reversed", "PID作用方向取反"),
    (28, "PID parameter switching", "PID参数切换"),
    (29, "Simple PLC pause", "简易PLC暂停"), (30, "Simple PLC state reset", "简易PLC状态复位"),
    (31, "Wobble pause (hold at centre frequency)", "摆频暂停（停在中心频率）"),
    (32, "Counter input", "计数器输入"), (33, "Counter reset", "计数器复位"),
    (34, "Length counting input", "长度计数输入"), (35, "Length reset", "长度复位"),
    (36, "Speed control / torque control switching", "速度控制/转矩控制切换"),
    (37, "Torque control prohibited", "转矩控制禁止"),
    (38, "Motor 1 / motor 2 switching", "电机1/电机2切换"),
    (39, "DC braking command", "直流制动命令"),
    (40, "External fault input (normally closed)", "外部故障常闭输入"),
    (41, "Pulse frequency input (X8 only)", "脉冲频率输入（仅X8有效）"),
    (42, "Clear running time of this run", "本次运行时间清零"),
    (43, "Deceleration DC braking", "减速直流制动"),
    (44, "Emergency stop with deceleration time 4", "按减速时间4紧急停车")]

DO_FUNCS = [
    (0, "No output", "无输出"), (1, "Drive running", "变频器运行中"), (2, "Fault output (stop on fault)", "故障输出（故障停机）"),
    (3, "Frequency level detection FDT1", "频率水平检测FDT1"), (4, "Frequency reached", "频率到达"),
    (5, "Zero-speed running (no output at stop)", "零速运行中（停机时不输出）"),
    (6, "Motor overload pre-alarm", "电机过载预报警"), (7, "Drive overload pre-alarm", "变频器过载预报警"),
    (8, "Set count value reached", "设定计数值到达"), (9, "Designated count value reached", "指定计数值到达"),
    (10, "Length reached", "长度到达"), (11, "Simple PLC cycle completed", "简易PLC循环完成"),
    (12, "Accumulated running time reached", "累计运行时间到达"), (13, "Frequency limited", "频率限定中"),
    (14, "Torque limited", "转矩限定中"), (15, "Ready to run", "运行准备就绪"),
    (16, "Upper limit frequency reached", "上限频率到达"), (17, "Lower limit frequency reached", "下限频率到达"),
    (18, "Undervoltage state", "欠压状态输出"), (19, "Communication setting", "通讯设定"),
    (20, "Current detection level reached", "电流检测值到达"), (21, "Zero current state", "零电流状态"),
    (22, "Motor overheat pre-alarm", "电机过热预报警"), (23, "Alarm output (running continues)", "报警输出（继续运行）"),
    (24, "Timing reached", "定时到达"), (25, "Brake release command", "抱闸打开指令")]

AO_FUNCS = [
    (0, "Running frequency", "运行频率"), (1, "Set frequency", "设定频率"), (2, "Output current", "输出电流"),
    (3, "Output torque", "输出转矩"), (4, "Output power", "输出功率"), (5, "Output voltage", "输出电压"),
    (6, "Pulse input", "脉冲输入"), (7, "AI1", "AI1"), (8, "AI2", "AI2"), (9, "Motor speed", "电机转速"),
    (10, "DC bus voltage", "母线电压"), (11, "Communication setting", "通讯设定")]


def pct(num, name, default, lo=0.0, hi=100.0, scale=10, attr=0, unit="%"):
    return Par(num, name, default, scale, attr, 1, lo, hi, unit)


def hz(num, name, default, lo=0.0, hi=None, attr=0):
    return Par(num, name, default, 100, attr, 1, lo, ref(0, 3) if hi is None else hi, "Hz")


def sec(num, name, default, lo=0.0, hi=3600.0, scale=10, attr=0):
    return Par(num, name, default, scale, attr, 1, lo, hi, "s")


def g_basic(v):
    return Group(0, T("Basic functions", "基本功能"), [
        E(0, T("Control mode", "控制方式"), 1, [(0, "V/F control", "V/F控制"), (1, "Sensorless vector control (SVC)", "无速度传感器矢量控制（SVC）"), (2, "Closed-loop vector control (FVC)", "有速度传感器矢量控制（FVC）")], attr=1),
        E(1, T("Run command source", "运行指令通道"), 0, RUN_CMD),
        E(2, T("Main frequency source", "主频率源选择"), 0, FREQ_SRC, attr=1),
        Par(3, T("Maximum output frequency", "最大输出频率"), v["fmax"], 100, 1, 1, 10.0, v["fmax_hi"], "Hz"),
        hz(4, T("Upper limit frequency", "上限频率"), v["fmax"], lo=ref(0, 5)),
        hz(5, T("Lower limit frequency", "下限频率"), 0.0, hi=ref(0, 4)),
        hz(6, T("Digital frequency setting", "数字设定频率"), v["fmax"]),
        sec(7, T("Acceleration time 1", "加速时间1"), MD, 0.1, 6000.0),
        sec(8, T("Deceleration time 1", "减速时间1"), MD, 0.1, 6000.0),
        E(9, T("Running direction", "运行方向"), 0, [(0, "Forward", "正向"), (1, "Reverse", "反向")]),
        E(10, T("Reverse running", "反转控制"), 0, [(0, "Allowed", "允许反转"), (1, "Prohibited", "禁止反转")]),
        Par(11, T("Carrier frequency", "载波频率"), MD, 10, 0, 1, v["carrier_lo"], v["carrier_hi"], "kHz"),
        E(12, T("Carrier frequency follows temperature", "载波频率随温度调整"), 1, NOYES),
        E(13, T("Auxiliary frequency source", "辅助频率源选择"), 1, FREQ_SRC[:9], attr=1),
        E(14, T("Frequency source combination", "频率源叠加选择"), 0, [(0, "Main source only", "主频率源"), (1, "Main + auxiliary", "主+辅"), (2, "Main - auxiliary", "主-辅"), (3, "Larger of main and auxiliary", "主辅取大值"), (4, "Smaller of main and auxiliary", "主辅取小值")]),
        E(15, T("Acc/dec time base frequency", "加减速时间基准频率"), 0, [(0, "Maximum frequency (P00.03)", "最大频率（P00.03）"), (1, "Set frequency", "设定频率"), (2, "100 Hz", "100Hz")], attr=1),
        E(16, T("Motor selection", "电机选择"), 0, [(0, "Motor 1", "电机1"), (1, "Motor 2", "电机2")], attr=1),
        E(17, T("Duty rating", "负载类型"), 0, [(0, "Heavy duty (150 % for 60 s)", "重载（150%，60s）"), (1, "Normal duty (120 % for 60 s)", "轻载（120%，60s）")], attr=1),
        E(18, T("Parameter initialisation", "参数初始化"), 0, [(0, "No operation", "无操作"), (1, "Restore factory defaults except motor parameters", "恢复出厂参数（不含电机参数）"), (2, "Clear fault records", "清除故障记录"), (3, "Restore all factory defaults including motor parameters and the accumulated times", "恢复全部出厂参数（含电机参数及累计时间）")], attr=1),
        E(19, T("Keypad parameter copy", "键盘参数拷贝"), 0, [(0, "No operation", "无操作"), (1, "Upload parameters to the keypad", "参数上传至键盘"), (2, "Download parameters from the keypad", "从键盘下载参数")], attr=1),
    ])


def g_start_stop(v):
    return Group(1, T("Start and stop control", "启停控制"), [
        E(0, T("Start mode", "启动方式"), 0, [(0, "Direct start", "直接启动"), (1, "DC braking, then start", "先直流制动再启动"), (2, "Speed tracking start", "转速追踪再启动")], attr=1),
        Par(1, T("Starting frequency", "启动频率"), 0.50, 100, 0, 1, 0.0, 10.0, "Hz"),
        sec(2, T("Starting frequency hold time", "启动频率保持时间"), 0.0, 0.0, 100.0),
        Par(3, T("DC braking current before start", "启动前直流制动电流"), 0, 1, 0, 1, 0, 100, "%"),
        sec(4, T("DC braking time before start", "启动前直流制动时间"), 0.0, 0.0, 100.0),
        E(5, T("Acc/dec curve", "加减速方式"), 0, [(0, "Linear", "直线加减速"), (1, "S-curve A", "S曲线加减速A"), (2, "S-curve B", "S曲线加减速B")], attr=1),
        pct(6, T("S-curve start segment", "S曲线开始段时间比例"), 30.0, 0.0, 50.0, attr=1),
        pct(7, T("S-curve end segment", "S曲线结束段时间比例"), 30.0, 0.0, 50.0, attr=1),
        E(8, T("Stop mode", "停机方式"), 0, [(0, "Decelerate to stop", "减速停车"), (1, "Coast to stop", "自由停车")]),
        hz(9, T("DC braking start frequency at stop", "停机直流制动起始频率"), 0.0),
        sec(10, T("DC braking delay at stop", "停机直流制动等待时间"), 0.0, 0.0, 100.0),
        Par(11, T("DC braking current at stop", "停机直流制动电流"), 0, 1, 0, 1, 0, 100, "%"),
        sec(12, T("DC braking time at stop", "停机直流制动时间"), 0.0, 0.0, 100.0),
        sec(13, T("Forward/reverse dead time", "正反转死区时间"), 0.0),
        E(14, T("Action below the lower limit frequency", "频率低于下限频率运行动作"), 0, [(0, "Run at the lower limit frequency", "以下限频率运行"), (1, "Stop", "停机"), (2, "Run at zero speed", "零速运行")]),
        E(15, T("Restart after power failure", "停电再启动"), 0, ONOFF),
        sec(16, T("Restart delay after power failure", "停电再启动等待时间"), 1.0),
        E(17, T("Terminal run protection at power-on", "上电时端子运行命令保护"), 1, [(0, "Terminal run command effective at power-on", "上电时端子运行命令有效"), (1, "Terminal run command ignored at power-on", "上电时端子运行命令无效")]),
        E(18, T("Speed tracking mode", "转速追踪方式"), 0, [(0, "From the stop frequency", "从停机频率开始"), (1, "From zero speed", "从零速开始"), (2, "From the maximum frequency", "从最大频率开始")], attr=1),
        Par(19, T("Speed tracking rate", "转速追踪快慢"), 20, 1, 0, 1, 1, 100),
        Par(20, T("Stop frequency", "停机频率"), 0.50, 100, 0, 1, 0.0, 10.0, "Hz"),
        hz(21, T("Jog frequency", "点动运行频率"), 5.0),
        sec(22, T("Jog acceleration time", "点动加速时间"), MD, 0.1, 6000.0),
        sec(23, T("Jog deceleration time", "点动减速时间"), MD, 0.1, 6000.0),
    ])


def motor_pars(g, first=0):
    """Nameplate and equivalent-circuit data of one motor (group g)."""
    return [
        E(first + 0, T("Motor type", "电机类型"), 0, [(0, "Asynchronous motor", "异步电机"), (1, "Permanent-magnet synchronous motor", "永磁同步电机")], attr=1),
        Par(first + 1, T("Motor rated power", "电机额定功率"), MD, 10, 1, 1, 0.1, 6000.0, "kW"),
        Par(first + 2, T("Motor rated voltage", "电机额定电压"), MD, 1, 1, 1, 1, 12000, "V"),
        Par(first + 3, T("Motor rated current", "电机额定电流"), MD, 10, 1, 1, 0.1, 6000.0, "A"),
        Par(first + 4, T("Motor rated frequency", "电机额定频率"), 50.00, 100, 1, 1, 1.0, ref(0, 3), "Hz"),
        Par(first + 5, T("Motor rated speed", "电机额定转速"), MD, 1, 1, 1, 1, 36000, "rpm"),
        Par(first + 6, T("Stator resistance", "定子电阻"), MD, 1000, 1, 1, 0.001, 65.535, "Ω"),
        Par(first + 7, T("Rotor resistance", "转子电阻"), MD, 1000, 1, 1, 0.001, 65.535, "Ω"),
        Par(first + 8, T("Leakage inductance", "漏感"), MD, 100, 1, 1, 0.01, 655.35, "mH"),
        Par(first + 9, T("Mutual inductance", "互感"), MD, 10, 1, 1, 0.1, 6553.5, "mH"),
        Par(first + 10, T("No-load current", "空载电流"), MD, 10, 1, 1, 0.1, ref(g, first + 3), "A"),
    ]


def g_motor1(v):
    pars = motor_pars(2)
    pars += [
        E(11, T("Motor auto-tuning", "电机参数自学习"), 0, [(0, "No operation", "无操作"), (1, "Static auto-tuning", "静止自学习"), (2, "Rotating auto-tuning", "旋转自学习"), (3, "Static auto-tuning without resistances", "静止自学习（不测电阻）")], attr=1),
        E(12, T("Motor overload protection", "电机过载保护"), 1, ONOFF),
        Par(13, T("Motor overload protection gain", "电机过载保护增益"), 1.00, 100, 0, 1, 0.20, 10.00),
        Par(14, T("Motor overload pre-alarm level", "电机过载预警系数"), 80, 1, 0, 1, 50, 100, "%"),
        E(15, T("Motor cooling", "电机散热方式"), 0, [(0, "Self-ventilated", "自冷"), (1, "Forced ventilation", "强迫风冷")]),
        Par(16, T("Back-EMF constant (synchronous motor)", "同步电机反电动势系数"), MD, 10, 1, 1, 0.0, 6553.5, "V"),
    ]
    return Group(2, T("Motor 1 parameters", "第一电机参数"), pars)


def g_vector(v):
    return Group(3, T("Vector control", "矢量控制"), [
        Par(0, T("Speed loop proportional gain 1", "速度环比例增益1"), 20, 1, 0, 1, 1, 100),
        sec(1, T("Speed loop integral time 1", "速度环积分时间1"), 0.50, 0.01, 10.00, scale=100),
        hz(2, T("Switching frequency 1", "切换频率1"), 5.00, hi=ref(3, 5)),
        Par(3, T("Speed loop proportional gain 2", "速度环比例增益2"), 20, 1, 0, 1, 1, 100),
        sec(4, T("Speed loop integral time 2", "速度环积分时间2"), 1.00, 0.01, 10.00, scale=100),
        hz(5, T("Switching frequency 2", "切换频率2"), 10.00, lo=ref(3, 2)),
        sec(6, T("Speed loop output filter", "速度环输出滤波时间"), 0.000, 0.000, 0.100, scale=1000),
        Par(7, T("Vector slip compensation gain", "矢量控制转差补偿系数"), 100, 1, 0, 1, 50, 200, "%"),
        E(8, T("Torque limit source", "转矩上限源"), 0, [(0, "Digital setting (P03.09)", "数字设定（P03.09）"), (1, "AI1", "AI1"), (2, "AI2", "AI2"), (3, "Communication", "通讯给定")]),
        pct(9, T("Torque limit when motoring", "电动转矩上限"), 150.0, 0.0, 200.0),
        pct(10, T("Torque limit when generating", "发电转矩上限"), 150.0, 0.0, 200.0),
        Par(11, T("Excitation current loop Kp", "励磁电流环比例增益"), 2000, 1, 0, 1, 0, 60000),
        Par(12, T("Excitation current loop Ki", "励磁电流环积分增益"), 1300, 1, 0, 1, 0, 60000),
        Par(13, T("Torque current loop Kp", "转矩电流环比例增益"), 2000, 1, 0, 1, 0, 60000),
        Par(14, T("Torque current loop Ki", "转矩电流环积分增益"), 1300, 1, 0, 1, 0, 60000),
        E(15, T("Field weakening mode", "弱磁方式"), 1, [(0, "No field weakening", "不弱磁"), (1, "Direct calculation", "直接计算"), (2, "Automatic adjustment", "自动调整")], attr=1),
        Par(16, T("Field weakening gain", "弱磁系数"), 100, 1, 0, 1, 50, 200, "%"),
        Par(17, T("Minimum field weakening current", "最小弱磁电流"), 50, 1, 0, 1, 10, 100, "%"),
        E(18, T("Speed / torque control", "速度/转矩控制方式"), 0, [(0, "Speed control", "速度控制"), (1, "Torque control", "转矩控制")]),
        sec(19, T("Pre-excitation time", "预励磁时间"), 0.30, 0.00, 10.00, scale=100, attr=1),
    ])


def g_vf(v):
    return Group(4, T("V/F control", "V/F控制"), [
        E(0, T("V/F curve", "V/F曲线设定"), 0, [(0, "Linear", "直线V/F"), (1, "Multi-point", "多点V/F"), (2, "Square law", "平方V/F"), (3, "Power 1.2", "1.2次幂V/F"), (4, "Power 1.4", "1.4次幂V/F"), (6, "Power 1.6", "1.6次幂V/F"), (8, "Power 1.8", "1.8次幂V/F"), (10, "Complete V/F separation", "V/F完全分离"), (11, "Half V/F separation", "V/F半分离")], attr=1),
        pct(1, T("Torque boost (0.0 = automatic)", "转矩提升（0.0为自动）"), MD, 0.0, 30.0),
        hz(2, T("Torque boost cut-off frequency", "转矩提升截止频率"), 50.00),
        hz(3, T("V/F frequency point 1", "多点V/F频率点1"), 0.00, hi=ref(4, 5), attr=1),
        pct(4, T("V/F voltage point 1", "多点V/F电压点1"), 0.0, attr=1),
        hz(5, T("V/F frequency point 2", "多点V/F频率点2"), 0.00, lo=ref(4, 3), hi=ref(4, 7), attr=1),
        pct(6, T("V/F voltage point 2", "多点V/F电压点2"), 0.0, attr=1),
        hz(7, T("V/F frequency point 3", "多点V/F频率点3"), 0.00, lo=ref(4, 5), hi=ref(2, 4), attr=1),
        pct(8, T("V/F voltage point 3", "多点V/F电压点3"), 0.0, attr=1),
        pct(9, T("V/F slip compensation gain", "V/F转差补偿增益"), 0.0, 0.0, 200.0),
        Par(10, T("Overexcitation gain", "过励磁增益"), 64, 1, 0, 1, 0, 200),
        Par(11, T("Oscillation suppression gain", "振荡抑制增益"), MD, 1, 0, 1, 0, 100),
        E(12, T("V/F separation voltage source", "V/F分离电压源"), 0, [(0, "Digital setting (P04.13)", "数字设定（P04.13）"), (1, "AI1", "AI1"), (2, "AI2", "AI2"), (3, "PID", "PID"), (4, "Communication", "通讯给定")]),
        Par(13, T("V/F separation digital voltage", "V/F分离电压数字设定"), 0, 1, 0, 1, 0, ref(2, 2), "V"),
        sec(14, T("V/F separation voltage rise time", "V/F分离电压上升时间"), 0.0, 0.0, 1000.0),
        E(15, T("Energy-saving operation", "节能运行"), 0, ONOFF),
        Par(16, T("Current limit level", "过流失速动作电流"), 150, 1, 0, 1, 50, 200, "%"),
        E(17, T("Current limiting", "过流失速使能"), 1, ONOFF),
        E(18, T("Overvoltage stall", "过压失速使能"), 1, ONOFF),
        pct(19, T("Overvoltage stall level", "过压失速动作电压"), 130.0, 110.0, 150.0),
    ])


def g_inputs(v):
    n = v["di"]
    defaults = [1, 2, 9, 12, 13, 14, 0, 0, 0, 0, 0, 0]
    pars = [E(i, T("X%d terminal function" % (i + 1), "X%d端子功能选择" % (i + 1)), defaults[i], DI_FUNCS, attr=1) for i in range(n)]
    k = n
    pars += [
        E(k, T("Terminal command mode", "端子命令方式"), 0, [(0, "Two-wire mode 1", "两线式1"), (1, "Two-wire mode 2", "两线式2"), (2, "Three-wire mode 1", "三线式1"), (3, "Three-wire mode 2", "三线式2")], attr=1),
        sec(k + 1, T("Input terminal filter time", "输入端子滤波时间"), 0.010, 0.000, 1.000, scale=1000),
        Par(k + 2, T("UP/DOWN change rate", "端子UP/DOWN变化率"), 1.000, 1000, 0, 1, 0.001, 65.535, "Hz/s"),
        Par(k + 3, T("Input terminal polarity", "输入端子有效状态选择"), 0, 1, 0, 2, 0, (1 << n) - 1),
        sec(k + 4, T("X1 delay time", "X1延迟时间"), 0.0),
        sec(k + 5, T("X2 delay time", "X2延迟时间"), 0.0),
        sec(k + 6, T("X3 delay time", "X3延迟时间"), 0.0),
        Par(k + 7, T("Virtual input terminals enable", "虚拟输入端子使能"), 0, 1, 0, 2, 0, 255),
        Par(k + 8, T("Pulse input maximum frequency", "脉冲输入最大频率"), 50.00, 100, 0, 1, 0.00, 100.00, "kHz"),
        sec(k + 9, T("Pulse input filter time", "脉冲输入滤波时间"), 0.10, 0.00, 10.00, scale=100),
    ]
    return Group(5, T("Input terminals", "输入端子"), pars)


def g_outputs(v):
    return Group(6, T("Output terminals", "输出端子"), [
        E(0, T("Y1 output function", "Y1输出功能选择"), 1, DO_FUNCS),
        E(1, T("Y2 output function", "Y2输出功能选择"), 4, DO_FUNCS),
        E(2, T("Relay 1 output function (TA1/TB1/TC1)", "继电器1输出功能选择（TA1/TB1/TC1）"), 2, DO_FUNCS),
        E(3, T("Relay 2 output function (TA2/TB2/TC2)", "继电器2输出功能选择（TA2/TB2/TC2）"), 15, DO_FUNCS),
        E(4, T("Y1 output mode", "Y1输出方式"), 0, [(0, "Open collector", "开路集电极输出"), (1, "High-speed pulse (HDO)", "高速脉冲输出（HDO）")]),
        Par(5, T("Output terminal polarity", "输出端子有效状态选择"), 0, 1, 0, 2, 0, 15),
        sec(6, T("Y1 switch-on delay", "Y1闭合延迟时间"), 0.0),
        sec(7, T("Y1 switch-off delay", "Y1断开延迟时间"), 0.0),
        sec(8, T("Relay 1 switch-on delay", "继电器1闭合延迟时间"), 0.0),
        sec(9, T("Relay 1 switch-off delay", "继电器1断开延迟时间"), 0.0),
        hz(10, T("Frequency detection value (FDT1)", "频率检测值（FDT1）"), 50.00),
        pct(11, T("FDT1 hysteresis", "FDT1滞后值"), 5.0),
        pct(12, T("Frequency reached detection width", "频率到达检出宽度"), 0.0),
        pct(13, T("Current detection level", "电流检测值"), 100.0, 0.0, 300.0),
        sec(14, T("Current detection delay", "电流检测延迟时间"), 0.10, 0.00, 600.00, scale=100),
        pct(15, T("Zero-current detection level", "零电流检测值"), 5.0, 0.0, 300.0),
    ])


def g_hmi(v, password=True):
    pars = []
    if password:
        pars.append(Par(0, T("User password", "用户密码"), 0, 1, 0, 3, 0, 65535, "-", note=T("0 = no password", "0：无密码")))
    pars += [
        E(1, T("QUICK/JOG key function", "QUICK/JOG键功能选择"), 0, [(0, "Jog", "点动"), (1, "Switch the displayed parameter", "切换显示参数"), (2, "Forward/reverse switching", "正反转切换"), (3, "Clear UP/DOWN setting", "清除UP/DOWN设定")]),
        E(2, T("STOP/RESET key function", "STOP/RESET键功能"), 1, [(0, "Effective in keypad control only", "仅面板控制时有效"), (1, "Effective in every control mode", "任何控制方式下均有效")]),
        Par(3, T("Running display selection 1", "运行显示参数选择1"), 31, 1, 0, 2, 0, 65535, "-", note=T("Bit 0 running frequency, bit 1 set frequency, bit 2 DC bus voltage, bit 3 output voltage, bit 4 output current", "位0运行频率，位1设定频率，位2母线电压，位3输出电压，位4输出电流")),
        Par(4, T("Running display selection 2", "运行显示参数选择2"), 0, 1, 0, 2, 0, 65535),
        Par(5, T("Stop display selection", "停机显示参数选择"), 51, 1, 0, 2, 0, 65535),
        Par(6, T("Load speed display factor", "负载速度显示系数"), 1.0000, 10000, 0, 1, 0.0001, 6.5000),
        Par(7, T("Control software version", "控制板软件版本"), MD, 1, 2, 3, 0, 65535),
        Par(8, T("Motor control software version", "电机控制软件版本"), MD, 1, 2, 3, 0, 65535),
        R(9, T("Accumulated running time", "累计运行时间"), "h", 1, 1, 0, 65535),
        R(10, T("Accumulated power-on time", "累计上电时间"), "h", 1, 1, 0, 65535),
        R(11, T("Accumulated energy", "累计耗电量"), "kWh", 1, 1, 0, 65535),
        Par(12, T("Product serial number", "产品序列号"), MD, 1, 2, 3, 0, 65535),
        E(13, T("Parameter display", "功能码显示选择"), 0, [(0, "All parameters", "显示全部功能码"), (1, "Only parameters that differ from the factory setting", "仅显示与出厂值不同的功能码")]),
        E(14, T("Keypad language", "面板语言"), 0, [(0, "Chinese", "中文"), (1, "English", "英文")]),
        E(15, T("Parameter lock", "功能码修改属性"), 0, [(0, "Parameters can be changed", "可修改"), (1, "Parameters locked except this one", "除本功能码外不可修改")]),
    ]
    if not password:
        pars.insert(0, E(0, T("Keypad display brightness", "面板显示亮度"), 2, [(0, "Low", "低"), (1, "Medium", "中"), (2, "High", "高")]))
    return Group(7, T("Keypad and display", "键盘与显示"), pars)


def g_enhanced(v):
    pars = []
    for i, (en, cn) in enumerate([("Acceleration time 2", "加速时间2"), ("Deceleration time 2", "减速时间2"), ("Acceleration time 3", "加速时间3"), ("Deceleration time 3", "减速时间3"), ("Acceleration time 4", "加速时间4"), ("Deceleration time 4", "减速时间4")]):
        pars.append(sec(i, T(en, cn), MD, 0.1, 6000.0))
    pars += [
        hz(6, T("Acc time 1/2 switching frequency", "加速时间1/2切换频率"), 0.00),
        hz(7, T("Dec time 1/2 switching frequency", "减速时间1/2切换频率"), 0.00),
        hz(8, T("Skip frequency 1", "跳跃频率1"), 0.00),
        hz(9, T("Skip frequency 2", "跳跃频率2"), 0.00),
        hz(10, T("Skip frequency band", "跳跃频率幅度"), 0.00),
        E(11, T("Cooling fan control", "风扇控制"), 0, [(0, "Fan runs while the drive runs", "运行时风扇运转"), (1, "Fan always runs", "风扇一直运转")]),
        E(12, T("Dynamic braking", "能耗制动"), 0, ONOFF),
        Par(13, T("Braking unit switch-on voltage", "能耗制动动作电压"), MD, 10, 0, 1, 200.0, 2000.0, "V"),
        Par(14, T("Droop control", "下垂控制"), 0.00, 100, 0, 1, 0.00, 10.00, "Hz"),
        E(15, T("Timed running", "定时功能"), 0, ONOFF),
        Par(16, T("Timed running time", "定时运行时间"), 0.0, 10, 0, 1, 0.0, 6500.0, "min"),
        Par(17, T("Power-on time limit", "设定上电到达时间"), 0, 1, 0, 1, 0, 65000, "h"),
        Par(18, T("Running time limit", "设定运行到达时间"), 0, 1, 0, 1, 0, 65000, "h"),
        Par(19, T("Frequency offset", "频率偏置"), 0.00, -100, 0, 1, -50.00, 50.00, "Hz"),
        Par(20, T("Output voltage trim", "输出电压微调"), 0.0, -10, 0, 1, -10.0, 10.0, "%"),
    ]
    return Group(8, T("Enhanced functions", "辅助功能"), pars)


def fault_options(faults):
    return [(code, "%s %s" % (F[0], F[1][0]), "%s %s" % (F[0], F[1][1])) for code, F in faults]


def g_fault_records(v, faults, g=9):
    opts = fault_options(faults)
    hexp = lambda n, en, cn: Par(n, T(en, cn), 0, 1, 2, 2, 0, 65535)
    pars = [
        Par(0, T("Current fault type", "当前故障类型"), "0", 1, 2, 0, 0, max(o[0] for o in opts), "-", opts),
        Par(1, T("Previous fault type", "前一次故障类型"), "0", 1, 2, 0, 0, max(o[0] for o in opts), "-", opts),
        Par(2, T("Second previous fault type", "前两次故障类型"), "0", 1, 2, 0, 0, max(o[0] for o in opts), "-", opts),
        R(3, T("Output frequency at current fault", "当前故障输出频率"), "Hz", 100, 1, 0.0, 655.35),
        R(4, T("Output current at current fault", "当前故障输出电流"), "A", 10, 1, 0.0, 6553.5),
        R(5, T("DC bus voltage at current fault", "当前故障母线电压"), "V", 10, 1, 0.0, 6553.5),
        hexp(6, "Input terminal state at current fault", "当前故障输入端子状态"),
        hexp(7, "Output terminal state at current fault", "当前故障输出端子状态"),
        R(8, T("Heatsink temperature at current fault", "当前故障散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True),
        R(9, T("Power-on time at current fault", "当前故障上电时间"), "min", 1, 1, 0, 65535),
        R(10, T("Output frequency at previous fault", "前一次故障输出频率"), "Hz", 100, 1, 0.0, 655.35),
        R(11, T("Output current at previous fault", "前一次故障输出电流"), "A", 10, 1, 0.0, 6553.5),
        R(12, T("DC bus voltage at previous fault", "前一次故障母线电压"), "V", 10, 1, 0.0, 6553.5),
        R(13, T("Output frequency at second previous fault", "前两次故障输出频率"), "Hz", 100, 1, 0.0, 655.35),
        R(14, T("Output current at second previous fault", "前两次故障输出电流"), "A", 10, 1, 0.0, 6553.5),
        R(15, T("DC bus voltage at second previous fault", "前两次故障母线电压"), "V", 10, 1, 0.0, 6553.5),
    ]
    return Group(g, T("Fault records", "故障记录"), pars)


def g_protection(v):
    return Group(10, T("Protection", "保护参数"), [
        E(0, T("Input phase loss protection", "输入缺相保护"), 1, ONOFF),
        E(1, T("Output phase loss protection", "输出缺相保护"), 1, ONOFF),
        pct(2, T("Undervoltage level", "欠压点设置"), 100.0, 60.0, 140.0),
        Par(3, T("Overvoltage trip level", "过压点设置"), MD, 10, 1, 1, 200.0, 2500.0, "V"),
        Par(4, T("Fault auto-reset attempts", "故障自动复位次数"), 0, 1, 0, 1, 0, 20),
        E(5, T("Fault relay during auto-reset", "故障自动复位期间故障继电器动作"), 0, [(0, "No action", "不动作"), (1, "Action", "动作")]),
        sec(6, T("Fault auto-reset interval", "故障自动复位间隔时间"), 1.0, 0.1, 100.0),
        E(7, T("Earth fault check at power-on", "上电对地短路保护"), 1, ONOFF),
        E(8, T("Motor temperature sensor", "电机温度传感器类型"), 0, [(0, "None", "无"), (1, "PT100", "PT100"), (2, "PT1000", "PT1000"), (3, "KTY84", "KTY84")]),
        Par(9, T("Motor overheat trip temperature", "电机过热保护阈值"), 110, 1, 0, 1, 0, 200, "°C"),
        Par(10, T("Motor overheat pre-alarm temperature", "电机过热预报警阈值"), 90, 1, 0, 1, 0, ref(10, 9), "°C"),
        E(11, T("Load loss protection", "掉载保护"), 0, ONOFF),
        pct(12, T("Load loss detection level", "掉载检测水平"), 10.0),
        sec(13, T("Load loss detection time", "掉载检测时间"), 1.0, 0.0, 60.0),
        pct(14, T("Speed deviation level", "速度偏差过大检测值"), 20.0, 0.0, 50.0),
        sec(15, T("Speed deviation detection time", "速度偏差过大检测时间"), 5.0, 0.0, 60.0),
        pct(16, T("Overspeed detection level", "过速度检测值"), 20.0, 0.0, 50.0),
        Par(17, T("Fault action selection", "故障保护动作选择"), 0, 1, 0, 2, 0, 65535, "-", note=T("Per fault one bit: 0 coast to stop, 1 continue running", "每位对应一种故障：0自由停车，1继续运行")),
        E(18, T("Running frequency on continued fault", "故障时继续运行频率选择"), 0, [(0, "Current running frequency", "以当前运行频率运行"), (1, "Set frequency", "以设定频率运行"), (2, "Upper limit frequency", "以上限频率运行"), (3, "Lower limit frequency", "以下限频率运行"), (4, "Backup frequency (P10.19)", "以备用频率运行（P10.19）")]),
        pct(19, T("Backup frequency", "异常备用频率"), 100.0),
        E(20, T("Power dip ride-through", "瞬停不停功能"), 0, [(0, "Disabled", "无效"), (1, "Decelerate and keep running", "减速"), (2, "Decelerate to stop", "减速停机")]),
        pct(21, T("Ride-through voltage level", "瞬停不停动作电压"), 85.0, 80.0, 100.0),
    ])


def g_multispeed(v, g=11):
    pars = [Par(i, T("Multi-step speed %d" % i, "多段速%d" % i), 0.0, -10, 0, 1, -100.0, 100.0, "%") for i in range(16)]
    return Group(g, T("Multi-step speed", "多段速"), pars)


def g_plc(v, g=12):
    pars = [
        E(0, T("PLC running mode", "简易PLC运行方式"), 0, [(0, "Stop after one cycle", "单次运行结束停机"), (1, "Keep the final value after one cycle", "单次运行结束保持终值"), (2, "Repeat cycles", "一直循环")]),
        E(1, T("PLC memory", "简易PLC掉电记忆选择"), 0, [(0, "No memory", "不记忆"), (1, "Kept at power-off", "掉电记忆"), (2, "Kept at stop", "停机记忆"), (3, "Kept at power-off and at stop", "掉电及停机均记忆")]),
        E(2, T("PLC time unit", "简易PLC运行时间单位"), 0, [(0, "Seconds", "秒"), (1, "Hours", "小时")]),
    ]
    pars += [Par(3 + i, T("Step %d running time" % i, "第%d段运行时间" % i), 0.0, 10, 0, 1, 0.0, 6553.5, "s/h") for i in range(16)]
    pars += [E(19 + i, T("Step %d acc/dec time" % i, "第%d段加减速时间选择" % i), 0, ACC_SEL) for i in range(16)]
    return Group(g, T("Simple PLC", "简易PLC"), pars)


def g_pid(v, g=13):
    return Group(g, T("PID control", "PID控制"), [
        E(0, T("PID reference source", "PID给定源"), 0, [(0, "Digital setting (P13.01)", "数字设定（P13.01）"), (1, "AI1", "AI1"), (2, "AI2", "AI2"), (3, "Pulse input", "脉冲输入"), (4, "Communication", "通讯给定"), (5, "Multi-step reference", "多段指令")]),
        pct(1, T("PID digital reference", "PID数字给定"), 50.0),
        E(2, T("PID feedback source", "PID反馈源"), 0, [(0, "AI1", "AI1"), (1, "AI2", "AI2"), (2, "AI1 - AI2", "AI1-AI2"), (3, "Pulse input", "脉冲输入"), (4, "Communication", "通讯给定"), (5, "AI1 + AI2", "AI1+AI2"), (6, "Larger of AI1 and AI2", "AI1与AI2取大"), (7, "Smaller of AI1 and AI2", "AI1与AI2取小")]),
        E(3, T("PID action direction", "PID作用方向"), 0, [(0, "Direct", "正作用"), (1, "Reverse", "反作用")]),
        Par(4, T("PID reference and feedback range", "PID给定反馈量程"), 1000, 1, 0, 1, 0, 65535),
        Par(5, T("Proportional gain Kp1", "比例增益Kp1"), 20.0, 10, 0, 1, 0.0, 100.0),
        sec(6, T("Integral time Ti1", "积分时间Ti1"), 2.00, 0.01, 10.00, scale=100),
        sec(7, T("Derivative time Td1", "微分时间Td1"), 0.000, 0.000, 10.000, scale=1000),
        hz(8, T("PID reverse cut-off frequency", "PID反转截止频率"), 0.00),
        pct(9, T("PID deviation limit", "PID偏差极限"), 0.0),
        Par(10, T("PID derivative limit", "PID微分限幅"), 0.10, 100, 0, 1, 0.00, 100.00, "%"),
        sec(11, T("PID reference change time", "PID给定变化时间"), 0.00, 0.00, 650.00, scale=100),
        sec(12, T("PID feedback filter time", "PID反馈滤波时间"), 0.00, 0.00, 60.00, scale=100),
        sec(13, T("PID output filter time", "PID输出滤波时间"), 0.00, 0.00, 60.00, scale=100),
        Par(14, T("Proportional gain Kp2", "比例增益Kp2"), 20.0, 10, 0, 1, 0.0, 100.0),
        sec(15, T("Integral time Ti2", "积分时间Ti2"), 2.00, 0.01, 10.00, scale=100),
        sec(16, T("Derivative time Td2", "微分时间Td2"), 0.000, 0.000, 10.000, scale=1000),
        E(17, T("PID parameter switching", "PID参数切换条件"), 0, [(0, "No switching", "不切换"), (1, "By input terminal", "通过X端子切换"), (2, "By deviation", "根据偏差自动切换")]),
        pct(18, T("Feedback loss detection level", "PID反馈丢失检测值"), 0.0),
        sec(19, T("Feedback loss detection time", "PID反馈丢失检测时间"), 0.0, 0.0, 20.0),
        hz(20, T("Sleep frequency", "休眠频率"), 0.00),
        sec(21, T("Sleep delay", "休眠延迟时间"), 0.0),
        hz(22, T("Wake-up frequency", "唤醒频率"), 0.00, lo=ref(g, 20)),
        sec(23, T("Wake-up delay", "唤醒延迟时间"), 0.0),
    ])


BAUD = [(0, "1200 bit/s", "1200bps"), (1, "2400 bit/s", "2400bps"), (2, "4800 bit/s", "4800bps"), (3, "9600 bit/s", "9600bps"), (4, "19200 bit/s", "19200bps"), (5, "38400 bit/s", "38400bps"), (6, "57600 bit/s", "57600bps"), (7, "115200 bit/s", "115200bps")]


def g_serial(v, g=14):
    return Group(g, T("Serial communication", "串口通讯"), [
        Par(0, T("Local address", "本机地址"), 1, 1, 0, 1, 1, 247),
        E(1, T("Baud rate", "波特率"), 4, BAUD),
        E(2, T("Data format", "数据格式"), 1, [(0, "No parity, 8-N-2", "无校验（8-N-2）"), (1, "Even parity, 8-E-1", "偶校验（8-E-1）"), (2, "Odd parity, 8-O-1", "奇校验（8-O-1）"), (3, "No parity, 8-N-1", "无校验（8-N-1）")]),
        Par(3, T("Response delay", "应答延迟"), 2, 1, 0, 1, 0, 20, "ms"),
        sec(4, T("Communication time-out (0.0 = off)", "通讯超时时间（0.0为无效）"), 0.0, 0.0, 60.0),
        E(5, T("Action on communication fault", "通讯故障动作方式"), 0, [(0, "Fault and coast to stop", "报警并自由停车"), (1, "Alarm and keep running", "不报警继续运行"), (2, "Stop by the stop mode", "按停机方式停机")]),
        E(6, T("Write response", "通讯应答方式"), 0, [(0, "Answer writes", "写操作有应答"), (1, "No answer to writes", "写操作无应答")]),
    ])


def g_ai(v, g=15):
    return Group(g, T("Analog inputs", "模拟量输入"), [
        Par(0, T("AI1 minimum input", "AI1最小输入"), 0.00, 100, 0, 1, 0.00, ref(g, 2), "V"),
        Par(1, T("AI1 setting at minimum input", "AI1最小输入对应设定"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        Par(2, T("AI1 maximum input", "AI1最大输入"), 10.00, 100, 0, 1, ref(g, 0), 10.00, "V"),
        Par(3, T("AI1 setting at maximum input", "AI1最大输入对应设定"), 100.0, -10, 0, 1, -100.0, 100.0, "%"),
        sec(4, T("AI1 filter time", "AI1滤波时间"), 0.10, 0.00, 10.00, scale=100),
        E(5, T("AI2 input type", "AI2输入类型"), 1, [(0, "0 to 10 V", "0～10V"), (1, "4 to 20 mA", "4～20mA"), (2, "0 to 20 mA", "0～20mA")]),
        pct(6, T("AI2 minimum input", "AI2最小输入"), 0.0, 0.0, 100.0),
        Par(7, T("AI2 setting at minimum input", "AI2最小输入对应设定"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        pct(8, T("AI2 maximum input", "AI2最大输入"), 100.0, 0.0, 100.0),
        Par(9, T("AI2 setting at maximum input", "AI2最大输入对应设定"), 100.0, -10, 0, 1, -100.0, 100.0, "%"),
        sec(10, T("AI2 filter time", "AI2滤波时间"), 0.10, 0.00, 10.00, scale=100),
        E(11, T("Setting below the minimum input", "AI低于最小输入设定选择"), 0, [(0, "Setting at minimum input", "对应最小输入设定"), (1, "0.0 %", "0.0%")]),
        E(12, T("AI2 wire-break detection", "AI2断线检测"), 0, ONOFF),
    ])


def g_ao(v, g=16):
    return Group(g, T("Analog and pulse outputs", "模拟量及脉冲输出"), [
        E(0, T("AO1 output function", "AO1输出功能选择"), 0, AO_FUNCS),
        E(1, T("AO2 output function", "AO2输出功能选择"), 2, AO_FUNCS),
        E(2, T("HDO output function", "HDO输出功能选择"), 0, AO_FUNCS),
        E(3, T("AO1 output type", "AO1输出类型"), 0, [(0, "0 to 10 V", "0～10V"), (1, "4 to 20 mA", "4～20mA"), (2, "0 to 20 mA", "0～20mA")]),
        Par(4, T("AO1 offset", "AO1零偏系数"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        Par(5, T("AO1 gain", "AO1增益"), 1.00, -100, 0, 1, -10.00, 10.00),
        Par(6, T("AO2 offset", "AO2零偏系数"), 0.0, -10, 0, 1, -100.0, 100.0, "%"),
        Par(7, T("AO2 gain", "AO2增益"), 1.00, -100, 0, 1, -10.00, 10.00),
        Par(8, T("HDO maximum output frequency", "HDO输出最大频率"), 50.00, 100, 0, 1, 0.01, 100.00, "kHz"),
        sec(9, T("AO1 filter time", "AO1输出滤波时间"), 0.000, 0.000, 10.000, scale=1000),
    ])


def g_monitor(v, g=17):
    return Group(g, T("Monitoring", "监视参数"), [
        R(0, T("Set frequency", "设定频率"), "Hz", 100, 1, 0.0, 655.35),
        R(1, T("Output frequency", "输出频率"), "Hz", 100, 1, 0.0, 655.35),
        R(2, T("Ramp reference frequency", "斜坡给定频率"), "Hz", 100, 1, 0.0, 655.35),
        R(3, T("Output voltage", "输出电压"), "V", 1, 1, 0, 65535),
        R(4, T("Output current", "输出电流"), "A", 10, 1, 0.0, 6553.5),
        R(5, T("Motor speed", "电机转速"), "rpm", 1, 1, 0, 65535),
        R(6, T("Output power", "输出功率"), "kW", 10, 1, -3000.0, 3000.0, signed=True),
        R(7, T("Output torque", "输出转矩"), "%", 10, 1, -300.0, 300.0, signed=True),
        R(8, T("DC bus voltage", "母线电压"), "V", 10, 1, 0.0, 6553.5),
        R(9, T("Input terminal state", "输入端子状态"), "-", 1, 2, 0, 65535),
        R(10, T("Output terminal state", "输出端子状态"), "-", 1, 2, 0, 65535),
        R(11, T("AI1 voltage", "AI1电压"), "V", 100, 1, 0.0, 10.00),
        R(12, T("AI2 value", "AI2输入值"), "%", 10, 1, 0.0, 100.0),
        R(13, T("Pulse input frequency", "脉冲输入频率"), "kHz", 100, 1, 0.0, 100.00),
        R(14, T("PID reference", "PID给定"), "%", 10, 1, 0.0, 100.0),
        R(15, T("PID feedback", "PID反馈"), "%", 10, 1, 0.0, 100.0),
        R(16, T("Heatsink temperature", "散热器温度"), "°C", 10, 1, -40.0, 150.0, signed=True),
        R(17, T("PLC step", "PLC当前段"), "-", 1, 1, 0, 15),
        R(18, T("Length value", "长度值"), "m", 1, 1, 0, 65535),
        R(19, T("Count value", "计数值"), "-", 1, 1, 0, 65535),
        R(20, T("Motor temperature", "电机温度"), "°C", 1, 1, -40, 250, signed=True),
        R(21, T("Running time of this run", "本次运行时间"), "min", 1, 1, 0, 65535),
        R(22, T("Power factor angle", "功率因数角"), "°", 10, 1, -180.0, 180.0, signed=True),
        R(23, T("Encoder speed feedback", "编码器反馈速度"), "rpm", 1, 1, -30000, 30000, signed=True),
        R(24, T("Drive status word", "变频器状态字"), "-", 1, 2, 0, 65535),
        R(25, T("Fault code", "故障代码"), "-", 1, 1, 0, 255),
        R(26, T("Alarm word", "报警字"), "-", 1, 2, 0, 65535),
    ])


def g_motor2(v, g=18):
    pars = motor_pars(g)
    pars += [
        E(11, T("Motor 2 control mode", "第二电机控制方式"), 0, [(0, "V/F control", "V/F控制"), (1, "Sensorless vector control", "无速度传感器矢量控制")], attr=1),
        E(12, T("Motor 2 acc/dec time", "第二电机加减速时间选择"), 0, ACC_SEL),
        pct(13, T("Motor 2 torque boost", "第二电机转矩提升"), MD, 0.0, 30.0),
    ]
    return Group(g, T("Motor 2 parameters", "第二电机参数"), pars)


def g_torque(v, g=19):
    return Group(g, T("Torque control", "转矩控制"), [
        E(0, T("Torque reference source", "转矩给定源"), 0, [(0, "Digital setting (P%02d.01)" % g, "数字设定（P%02d.01）" % g), (1, "AI1", "AI1"), (2, "AI2", "AI2"), (3, "Pulse input", "脉冲输入"), (4, "Communication", "通讯给定"), (5, "Smaller of AI1 and AI2", "AI1与AI2取小"), (6, "Larger of AI1 and AI2", "AI1与AI2取大")]),
        Par(1, T("Torque digital setting", "转矩数字设定"), 100.0, -10, 0, 1, -200.0, 200.0, "%"),
        sec(2, T("Torque reference filter time", "转矩给定滤波时间"), 0.000, 0.000, 10.000, scale=1000),
        E(3, T("Forward speed limit source", "正向速度限制源"), 0, [(0, "Digital setting (P%02d.04)" % g, "数字设定（P%02d.04）" % g), (1, "AI1", "AI1"), (2, "AI2", "AI2"), (3, "Communication", "通讯给定")]),
        pct(4, T("Forward speed limit", "正向速度限制"), 100.0),
        pct(5, T("Reverse speed limit", "反向速度限制"), 100.0),
        sec(6, T("Torque rise time", "转矩上升时间"), 0.00, 0.00, 650.00, scale=100),
        sec(7, T("Torque fall time", "转矩下降时间"), 0.00, 0.00, 650.00, scale=100),
        pct(8, T("Static friction compensation", "静摩擦转矩补偿"), 0.0, 0.0, 50.0),
        pct(9, T("Dynamic friction compensation", "动摩擦转矩补偿"), 0.0, 0.0, 50.0),
    ])


def g_encoder(v, g=20):
    return Group(g, T("Encoder", "编码器"), [
        E(0, T("Encoder type", "编码器类型"), 0, [(0, "Incremental ABZ", "ABZ增量编码器"), (1, "Incremental UVW", "UVW增量编码器"), (2, "Resolver", "旋转变压器"), (3, "Sine/cosine", "正余弦编码器")], attr=1),
        Par(1, T("Encoder pulses per revolution", "编码器线数"), 1024, 1, 1, 1, 1, 65535, "PPR"),
        E(2, T("ABZ phase sequence", "ABZ编码器AB相序"), 0, [(0, "Forward", "正向"), (1, "Reverse", "反向")], attr=1),
        sec(3, T("Wire-break detection time (0.0 = off)", "编码器断线检测时间（0.0为无效）"), 0.0, 0.0, 10.0),
        Par(4, T("Speed feedback filter time", "速度反馈滤波时间"), 1.0, 10, 0, 1, 0.0, 100.0, "ms"),
        Par(5, T("Resolver pole pairs", "旋变极对数"), 1, 1, 1, 1, 1, 32),
        E(6, T("Encoder mounting", "编码器安装位置"), 0, [(0, "Motor shaft", "电机轴"), (1, "Load side", "负载侧")], attr=1),
        Par(7, T("Speed ratio numerator", "速比分子"), 1, 1, 1, 1, 1, 65535),
        Par(8, T("Speed ratio denominator", "速比分母"), 1, 1, 1, 1, 1, 65535),
    ])


def g_wobble(v, g=21):
    return Group(g, T("Wobble, length and counting", "摆频、定长和计数"), [
        E(0, T("Wobble amplitude reference", "摆幅设定方式"), 0, [(0, "Relative to the centre frequency", "相对于中心频率"), (1, "Relative to the maximum frequency", "相对于最大频率")]),
        pct(1, T("Wobble amplitude", "摆频幅度"), 0.0),
        pct(2, T("Kick frequency amplitude", "突跳频率幅度"), 0.0, 0.0, 50.0),
        sec(3, T("Wobble cycle", "摆频周期"), 10.0, 0.1, 3000.0),
        pct(4, T("Triangle rise time", "三角波上升时间系数"), 50.0, 0.1, 100.0),
        Par(5, T("Set length", "设定长度"), 1000, 1, 0, 1, 0, 65535, "m"),
        Par(6, T("Actual length", "实际长度"), 0, 1, 0, 1, 0, 65535, "m"),
        Par(7, T("Pulses per metre", "每米脉冲数"), 100.0, 10, 0, 1, 0.1, 6553.5),
        Par(8, T("Set count value", "设定计数值"), 1000, 1, 0, 1, 1, 65535),
        Par(9, T("Designated count value", "指定计数值"), 1000, 1, 0, 1, 1, ref(g, 8)),
    ])


def g_ethernet(v, g=23):
    pars = []
    for k, (en, cn, d) in enumerate([("IP address", "IP地址", (192, 168, 1, 10)), ("Subnet mask", "子网掩码", (255, 255, 255, 0)), ("Gateway", "默认网关", (192, 168, 1, 1))]):
        for b in range(4):
            pars.append(Par(4 * k + b, T("%s byte %d" % (en, b + 1), "%s第%d段" % (cn, b + 1)), d[b], 1, 1, 1, 0, 255))
    pars += [
        E(12, T("UDP port pair", "UDP端口对"), 0, [(0, "100 and 101", "100和101"), (1, "6000 and 6001", "6000和6001")], attr=1),
        sec(13, T("Ethernet time-out (0.0 = off)", "以太网通讯超时时间（0.0为无效）"), 0.0, 0.0, 60.0),
    ]
    return Group(g, T("Ethernet communication", "以太网通讯"), pars)


def g_factory(v, g=28):
    return Group(g, T("Factory parameters", "厂家参数"), [
        Par(0, T("Factory password", "厂家密码"), 0, 1, 0, 3, 0, 65535),
        Par(1, T("Power rating code", "功率等级代码"), MD, 1, 2, 1, 0, 999),
        pct(2, T("Current detection gain", "电流检测增益"), 100.0, 50.0, 150.0),
        pct(3, T("DC bus voltage calibration", "母线电压校正系数"), 100.0, 90.0, 110.0),
        Par(4, T("Dead-time compensation", "死区补偿系数"), 100, 1, 0, 1, 0, 200, "%"),
        E(5, T("Heatsink sensor type", "散热器温度传感器类型"), 0, [(0, "NTC 10 kΩ", "NTC 10kΩ"), (1, "NTC 5 kΩ", "NTC 5kΩ"), (2, "PT1000", "PT1000")]),
        Par(6, T("Fan start temperature", "风扇启动温度"), 45, 1, 0, 1, 20, 80, "°C"),
    ], hidden=True)


def g_hoist(v, g=22):
    return Group(g, T("Brake and hoisting logic", "抱闸与起升逻辑"), [
        E(0, T("Brake control", "抱闸控制"), 0, ONOFF, attr=1),
        Par(1, T("Brake release frequency", "抱闸打开频率"), 2.50, 100, 0, 1, 0.00, 10.00, "Hz"),
        pct(2, T("Brake release current", "抱闸打开电流"), 30.0, 0.0, 200.0),
        sec(3, T("Brake release delay", "抱闸打开延时"), 0.30, 0.00, 5.00, scale=100),
        Par(4, T("Brake close frequency", "抱闸闭合频率"), 2.00, 100, 0, 1, 0.00, 10.00, "Hz"),
        sec(5, T("Brake close delay", "抱闸闭合延时"), 0.30, 0.00, 5.00, scale=100),
        sec(6, T("Zero-speed holding time after close", "抱闸闭合后零速保持时间"), 0.50, 0.00, 5.00, scale=100),
        E(7, T("Brake feedback", "抱闸反馈检测"), 0, ONOFF),
        sec(8, T("Brake feedback time-out", "抱闸反馈检测时间"), 1.00, 0.10, 5.00, scale=100),
        E(9, T("Light-load speed-up", "轻载升速"), 0, ONOFF),
        pct(10, T("Overload detection level", "超载检测值"), 110.0, 50.0, 200.0),
        pct(11, T("Light-load speed-up current", "轻载升速电流阈值"), 40.0, 0.0, 100.0),
        hz(12, T("Light-load speed-up maximum frequency", "轻载升速最大频率"), 75.00),
        E(13, T("Rollback prevention", "防溜车功能"), 1, ONOFF),
    ])


def drive_groups(v, faults):
    groups = [g_basic(v), g_start_stop(v), g_motor1(v), g_vector(v), g_vf(v), g_inputs(v),
              g_outputs(v), g_hmi(v, v.get("password_p07", True)), g_enhanced(v),
              g_fault_records(v, faults), g_protection(v), g_multispeed(v), g_plc(v),
              g_pid(v), g_serial(v), g_ai(v), g_ao(v), g_monitor(v), g_motor2(v),
              g_torque(v), g_encoder(v), g_wobble(v) if not v.get("hoist") else g_hoist(v),
              g_ethernet(v), g_factory(v)]
    return groups


def quick_set(groups, picks):
    by = {g.num: {p.num: p for p in g.pars} for g in groups}
    return [(g, by[g][n]) for g, n in picks]


QUICK = [(0, 0), (0, 1), (0, 2), (0, 3), (0, 7), (0, 8), (2, 1), (2, 2), (2, 3), (2, 4), (2, 5),
         (2, 11), (5, 0), (5, 1), (6, 2), (1, 8)]
