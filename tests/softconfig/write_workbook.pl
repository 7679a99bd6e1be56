#!/usr/bin/perl
# Writes an .xls workbook with Spreadsheet::WriteExcel, an independent writer, from a
# description on standard input (UTF-8, one tab-separated line each):
#   S <name>                  starts a worksheet
#   N <row> <col> <number>    a number cell
#   T <row> <col> <text>      a text cell (digits stay text)
#   D <row> <col> <number>    a number cell with a date format
use strict;
use warnings;
use Spreadsheet::WriteExcel;

binmode STDIN, ':encoding(UTF-8)';
my $out = shift or die "usage: write_workbook.pl OUT.xls < description\n";
my $book = Spreadsheet::WriteExcel->new($out) or die "cannot create $out: $!\n";
my $date = $book->add_format(num_format => 'yyyy-mm-dd');
my $sheet;
while (my $line = <STDIN>) {
    chomp $line;
    next if $line eq '';
    my ($kind, @fields) = split /\t/, $line, -1;
    if ($kind eq 'S') {
        $sheet = $book->add_worksheet($fields[0]);
        next;
    }
    die "cell before any sheet: $line\n" unless $sheet;
    my ($row, $col, $value) = @fields;
    $value = '' unless defined $value;
    if    ($kind eq 'N') { $sheet->write_number($row, $col, $value); }
    elsif ($kind eq 'T') { $sheet->write_string($row, $col, $value); }
    elsif ($kind eq 'D') { $sheet->write_number($row, $col, $value, $date); }
    else                 { die "unknown line: $line\n"; }
}
$book->close() or die "cannot write $out: $!\n";
