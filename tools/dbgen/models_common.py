def alarm_list(entries):
    """(code, short, name, causes, remedies) tuples as the ALARM builder takes them."""
    return [(code, short, name, causes, remedies) for code, short, name, causes, remedies in entries]
